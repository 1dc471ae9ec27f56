// Where the desk looks for its camera and speech plugins: in its own folder only. A path of the
// build folder compiled into the program would load whatever lies there on the machine that runs
// it. The test programs find the plugins beside themselves, as the desk does.

#include "core/platform/desk_plugin.h"
#include "core/voice/system_speech_engine.h"
#include "features/checkout/camera_plugin_scanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

class PluginFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void pluginsComeFromTheApplicationsFolder_data()
    {
        QTest::addColumn<QString>("plugin"); // "camera", "speech", or a file the build would name
        QTest::newRow("camera scanner") << "camera";
        QTest::newRow("speech engine") << "speech";
        QTest::newRow("a build folder's file that is not here") << "/home/builder/desk/build/src/libcanteen_absent.so";
    }
    void pluginsComeFromTheApplicationsFolder()
    {
        QFETCH(QString, plugin);
        const QString file = plugin == QLatin1String("camera")   ? CameraPluginScanner::pluginFile()
                             : plugin == QLatin1String("speech") ? SystemSpeechEngine::pluginFile()
                                                                 : DeskPlugin::locate(QString(), plugin);
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QVERIFY2(QFileInfo(file).fileName().startsWith(QLatin1String("libcanteen_")), qPrintable(file));
        if (plugin == QLatin1String("camera") || plugin == QLatin1String("speech"))
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }

    // A test may still name the file itself; the desk never does.
    void aTestsChoiceComesFirst()
    {
        SystemSpeechEngine::setPluginFile(QStringLiteral("/nonexistent/libcanteen_speech.so"));
        const auto restore = qScopeGuard([] { SystemSpeechEngine::setPluginFile(QString()); });
        QCOMPARE(SystemSpeechEngine::pluginFile(), QStringLiteral("/nonexistent/libcanteen_speech.so"));
    }
};

QTEST_GUILESS_MAIN(PluginFilesTest)
#include "tst_checkout_plugin_files.moc"
