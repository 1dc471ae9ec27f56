// The desk as main() starts it, reporting the first frame that shows the sign-in page.

#include "first_frame_probe.h"

#include "app/app_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    AppSetup::beforeApplication();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (!AppSetup::start(engine))
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 3;
    FirstFrameProbe::watch(window, QStringLiteral("loginPage"));
    return app.exec();
}
