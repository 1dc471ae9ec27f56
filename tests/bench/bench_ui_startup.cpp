// Start-up of the desk against what a developer would build instead: a minimal Qt Quick Controls
// window (a Material ApplicationWindow of the same size with one Label). Each start is a fresh
// process of its own program (tests/bench/startup/), the desk linked as canteen-desk is, the
// minimal window only to Qt Quick and its Controls; the two alternate. Measured: process start to
// the first frame that shows the sign-in page (for the minimal window: its first frame), and the
// process's peak memory (VmHWM) at that frame and 1.5 s later, once the desk has settled (the
// restore done, the network monitor started).
//
//   build/release/tests/bench_ui_startup [rounds] [desk program...]
//   xvfb-run -a -s '-screen 0 1280x800x24' build/release/tests/bench_ui_startup [rounds]
//
// Offscreen always; under X (DISPLAY set) also on the xcb platform, where Mesa draws with OpenGL.
// The desk runs with whatever secure storage and session bus this machine has and no stored
// session, so it shows the sign-in page once the restore has read nothing. Desk programs built
// from other commits (copies of bench_startup_desk_child) can be given to compare them in the
// same run, each start after the other.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

struct Run
{
    double ms = -1;
    double frameMiB = -1;
    double settledMiB = -1;
};

Run timeChild(const QString &program, const QString &platform)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    Run run;
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    child.start(program, QStringList());
    while (child.waitForReadyRead(30000)) {
        output += child.readAllStandardOutput();
        if (run.ms < 0 && output.contains("frame"))
            run.ms = timer.nsecsElapsed() / 1e6;
        if (output.contains("settled"))
            break;
    }
    child.waitForFinished(10000);
    output += child.readAllStandardOutput();
    static const QRegularExpression frame(QStringLiteral("frame (-?\\d+)"));
    static const QRegularExpression settled(QStringLiteral("settled (-?\\d+)"));
    const QString text = QString::fromLatin1(output);
    if (const auto m = frame.match(text); m.hasMatch())
        run.frameMiB = m.captured(1).toDouble() / 1024;
    if (const auto m = settled.match(text); m.hasMatch())
        run.settledMiB = m.captured(1).toDouble() / 1024;
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

struct Series
{
    QList<double> ms, frameMiB, settledMiB;
    void add(const Run &run)
    {
        ms.append(run.ms);
        frameMiB.append(run.frameMiB);
        settledMiB.append(run.settledMiB);
    }
};

void measure(const QString &platform, int rounds, const QStringList &deskChildren, QTextStream &out)
{
    const QString minimalChild = QStringLiteral(CANTEEN_BENCH_MINIMAL_CHILD);
    QList<Series> desks(deskChildren.size());
    Series minimal;
    timeChild(minimalChild, platform); // warm the file cache
    for (const QString &deskChild : deskChildren)
        timeChild(deskChild, platform);
    for (int i = 0; i < rounds; ++i) {
        minimal.add(timeChild(minimalChild, platform));
        for (int d = 0; d < deskChildren.size(); ++d)
            desks[d].add(timeChild(deskChildren[d], platform));
    }
    const auto f = [](double v) { return QString::number(v, 'f', 1); };
    const double m = median(minimal.ms);
    out << platform << ", " << rounds << " rounds, medians:\n";
    out << "  minimal Controls window: first frame " << f(m) << " ms, peak " << f(median(minimal.frameMiB))
        << " MiB at the frame, " << f(median(minimal.settledMiB)) << " MiB settled\n";
    for (int d = 0; d < deskChildren.size(); ++d) {
        const Series &desk = desks[d];
        const double ms = median(desk.ms);
        out << "  desk " << deskChildren[d] << ", sign-in page: first frame " << f(ms) << " ms, peak "
            << f(median(desk.frameMiB)) << " MiB at the frame, " << f(median(desk.settledMiB)) << " MiB settled\n";
        out << "    ratio desk / minimal: " << QString::number(ms / m, 'f', 2) << ", peak difference "
            << f(median(desk.frameMiB) - median(minimal.frameMiB)) << " MiB at the frame, "
            << f(median(desk.settledMiB) - median(minimal.settledMiB)) << " MiB settled\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc >= 2 ? std::max(1, atoi(argv[1])) : 9;
    QStringList deskChildren;
    for (int i = 2; i < argc; ++i)
        deskChildren.append(QString::fromLocal8Bit(argv[i]));
    if (deskChildren.isEmpty())
        deskChildren.append(QStringLiteral(CANTEEN_BENCH_DESK_CHILD));
    QTextStream out(stdout);
    measure(QStringLiteral("offscreen"), rounds, deskChildren, out);
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        measure(QStringLiteral("xcb"), rounds, deskChildren, out);
    return 0;
}
