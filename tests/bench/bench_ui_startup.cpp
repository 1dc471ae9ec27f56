// Start-up speed of the desk: from process start to the first frame that shows the sign-in page,
// offscreen, against the first frame of a minimal Qt Quick window of the same toolkit, measured
// in one run, alternating, each start a fresh process.
//
//   build/dev/tests/bench_ui_startup [rounds]
//
// Without a stored session the desk restores nothing and shows the sign-in page after the
// waiting page; the time therefore includes the QML module, the theme and the session restore.

#include "view_test.h"

#include "app/app_setup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Child: prints "frame" once the first frame with the sign-in page (or any first frame, for the
// minimal window) has been drawn, then quits.
int runChild(int argc, char *argv[], bool desk)
{
    if (desk)
        AppSetup::beforeApplication();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (desk) {
        if (!AppSetup::start(engine))
            return 2;
    } else {
        engine.loadData(R"(
import QtQuick
Window {
    width: 1280
    height: 800
    visible: true
    Text { anchors.centerIn: parent; text: "Hello" }
}
)");
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 3;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [window, desk] {
        if (desk && !ViewTest::findItem(window, QStringLiteral("loginPage")))
            return;
        std::fputs("frame\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

double timeChild(const QString &program, const QString &mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--child"), mode});
    double ms = -1;
    while (child.waitForReadyRead(30000)) {
        if (child.readAllStandardOutput().contains("frame")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    child.waitForFinished(10000);
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, qstrcmp(argv[2], "desk") == 0);

    QCoreApplication app(argc, argv);
    const int rounds = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> desk;
    QList<double> minimal;
    timeChild(self, QStringLiteral("minimal")); // warm the file cache
    timeChild(self, QStringLiteral("desk"));
    for (int i = 0; i < rounds; ++i) {
        minimal.append(timeChild(self, QStringLiteral("minimal")));
        desk.append(timeChild(self, QStringLiteral("desk")));
    }
    QTextStream out(stdout);
    const double d = median(desk);
    const double m = median(minimal);
    out << "rounds: " << rounds << "\n";
    out << "minimal Qt Quick window, first frame: median " << QString::number(m, 'f', 1) << " ms\n";
    out << "desk, first frame of the sign-in page: median " << QString::number(d, 'f', 1) << " ms\n";
    out << "ratio desk / minimal: " << QString::number(d / m, 'f', 2) << "\n";
    return 0;
}
