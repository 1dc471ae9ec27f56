// The workbench against a lean screen of the same design, in one alternating run: each start is
// a fresh process, the desk's window (tests/bench/speed/desk_child.cpp) and the lean screen
// (lean_child.cpp: LeanScreen.qml, a GridView of dish cards over a QAbstractListModel, the same
// card size, texts and type sizes, a grid of table cards and the order's lines) one after the
// other, each served the same catalogue by the same fake back-end. For 1,000, 5,000 and 20,000
// dishes: the process start and the catalogue to the first frame, the peak memory at that frame, the frames drawn once
// settled, a search to five dishes and clearing it, and a tap on a plain dish to the frame with
// its line (of it, the release handled before the request leaves), with the dish cards, pane
// buttons and order lines the desk made during the tap. Medians; ratio desk / lean.
//
//   build/release/tests/bench_ui_workbench_speed [rounds] [dish counts...]
//   CANTEEN_BENCH_LATENCY_MS=50 build/release/tests/bench_ui_workbench_speed ...   (every answer
//       of the fake back-end 50 ms late, as over a network)
//   xvfb-run -a -s '-screen 0 1366x768x24' build/release/tests/bench_ui_workbench_speed [rounds]
//
// Offscreen always; under X (DISPLAY set) also on the xcb platform, where Mesa draws with OpenGL.

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

#include <time.h>

namespace {

using Figures = QHash<QString, QList<double>>;

bool runChild(const QString &program, int dishes, const QString &platform, Figures &into)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Material"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    // The children count their start from here (the monotonic clock reads alike in every process).
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    env.insert(QStringLiteral("CANTEEN_PROBE_STARTED_AT"), QString::number(now.tv_sec * 1000000000LL + now.tv_nsec));
    child.setProcessEnvironment(env);
    child.start(program, {QString::number(dishes)});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    bool done = false;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("done"))
            done = true;
        else if (parts.size() == 2)
            into[parts.at(0)].append(parts.at(1).toDouble());
    }
    return done;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void measure(const QString &platform, int rounds, const QList<int> &sizes, QTextStream &out)
{
    const QString desk = QStringLiteral(CANTEEN_BENCH_SPEED_DESK);
    const QString lean = QStringLiteral(CANTEEN_BENCH_SPEED_LEAN);
    Figures warm;
    runChild(desk, sizes.value(0), platform, warm);
    runChild(lean, sizes.value(0), platform, warm);
    QHash<int, Figures> desks, leans;
    int failed = 0;
    for (int i = 0; i < rounds; ++i)
        for (int size : sizes) {
            failed += runChild(desk, size, platform, desks[size]) ? 0 : 1;
            failed += runChild(lean, size, platform, leans[size]) ? 0 : 1;
        }
    const auto f = [](double v) { return QString::number(v, 'f', 1); };
    out << platform << ", " << rounds << " rounds, medians (ms unless said)";
    if (failed)
        out << ", " << failed << " runs did not finish";
    out << "\n";
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("start"), QStringLiteral("process start -> first frame")},
        {QStringLiteral("first"), QStringLiteral("catalogue in -> first frame")},
        {QStringLiteral("first_mib"), QStringLiteral("peak memory at that frame (MiB)")},
        {QStringLiteral("settled"), QStringLiteral("frames over 3 s once settled")},
        {QStringLiteral("search"), QStringLiteral("search to 5 dishes -> frame")},
        {QStringLiteral("clear"), QStringLiteral("clearing it -> frame")},
        {QStringLiteral("tap_frame"), QStringLiteral("tap a plain dish -> frame with its line")},
        {QStringLiteral("tap_handler"), QStringLiteral("  of it, the release handled")},
        {QStringLiteral("tap_request"), QStringLiteral("  of it, until the request leaves")},
        {QStringLiteral("tap_cpu"), QStringLiteral("  process CPU, release -> that frame")},
        {QStringLiteral("tap_frames"), QStringLiteral("  frames drawn meanwhile (count)")},
        {QStringLiteral("tap_render"), QStringLiteral("  of the frame time, rendering")},
    };
    for (int size : sizes) {
        Figures &d = desks[size];
        Figures &l = leans[size];
        for (Figures *figures : {&d, &l})
            for (double kib : figures->value(QStringLiteral("first_kib")))
                (*figures)[QStringLiteral("first_mib")].append(kib / 1024);
        out << "  " << size << " dishes, 200 tables:        desk    lean   ratio\n";
        for (const auto &[key, label] : rows) {
            const double a = median(d.value(key));
            const double b = median(l.value(key));
            out << "    " << label.leftJustified(42) << f(a).rightJustified(7) << f(b).rightJustified(8)
                << (b > 0 ? QString::number(a / b, 'f', 2).rightJustified(8) : QString()) << "\n";
        }
        out << "    during a tap, the desk made: " << f(median(d.value(QStringLiteral("tap_cards")))) << " dish cards, "
            << f(median(d.value(QStringLiteral("tap_buttons")))) << " pane buttons, "
            << f(median(d.value(QStringLiteral("tap_rows")))) << " order lines (medians; most: "
            << f(d.value(QStringLiteral("tap_cards")).isEmpty()
                     ? -1
                     : *std::max_element(d[QStringLiteral("tap_cards")].cbegin(),
                                         d[QStringLiteral("tap_cards")].cend()))
            << " cards)\n";
    }
    if (sizes.contains(5000) && sizes.contains(20000)) {
        const double at5 = median(desks[5000].value(QStringLiteral("first")));
        const double at20 = median(desks[20000].value(QStringLiteral("first")));
        out << "  desk first frame, 20,000 against 5,000 dishes: " << QString::number(at20 / at5, 'f', 2) << "\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc >= 2 ? std::max(1, atoi(argv[1])) : 5;
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.append(std::max(1, atoi(argv[i])));
    if (sizes.isEmpty())
        sizes = {1000, 5000, 20000};
    QTextStream out(stdout);
    measure(QStringLiteral("offscreen"), rounds, sizes, out);
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        measure(QStringLiteral("xcb"), rounds, sizes, out);
    return 0;
}
