/*
 * Makes the settings that must precede the application, then runs the desk, exiting with 1 if its
 * root window fails to load.
 */
#include "app/app_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    AppSetup::beforeApplication();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (!AppSetup::start(engine))
        return 1;
    return app.exec();
}
