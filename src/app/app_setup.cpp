#include "app/app_setup.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(CanteenDeskPlugin)

namespace AppSetup {

void beforeApplication()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The desk declares one locale; the toolkit's own texts keep their defaults.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

bool start(QQmlApplicationEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/CanteenDesk/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

} // namespace AppSetup
