// The application as main() composes it, offscreen: the root window opens with the desk's title,
// restores nothing and shows the sign-in page, and no QML warning is logged on the way. The secure
// storage is memory, as on a machine without a keychain; the keychain has tests of its own
// (keychain_store), run inside their own session bus.

#include "view_test.h"

#include "app/app_setup.h"
#include "core/platform/memory_secure_store.h"
#include "ui/window_system_ui.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

class AppStartTest : public QObject
{
    Q_OBJECT
private slots:
    void opensTheTitledWindow()
    {
        ViewTest::WarningCatcher warnings;
        QQmlApplicationEngine engine;
        QVERIFY(AppSetup::start(engine));

        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("禾岚记餐厅收银台"));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        int frames = 0;
        connect(
            window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        window->update();
        QTRY_VERIFY(frames > 0);
        QTRY_VERIFY(ViewTest::findItem(window, QStringLiteral("loginPage")));
        ViewTest::saveScreenshot(window, QStringLiteral("app_start"));

        const QString heard = warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));

        // Libraries only one screen needs come with their plugins, when that screen first uses
        // them: none is mapped at start.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : {"libQt6TextToSpeech", "libspeechd", "libQt6Multimedia", "libZXing"})
            QVERIFY2(!mapped.contains(library), library);
    }

    // The window opens inside the screen's free area: a 1366 × 768 screen less its panel cannot
    // take 1280 × 800, so it opens maximised instead of cutting off the order pane's buttons.
    void windowPlacement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("1920 x 1080 with a panel: centred at its size")
            << QRect(0, 0, 1920, 1040) << QRect(320, 120, 1280, 800) << false;
        QTest::newRow("1366 x 768 with a panel: maximised") << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728) << true;
        QTest::newRow("1024 x 768: maximised") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768) << true;
        QTest::newRow("exactly its size") << QRect(0, 0, 1280, 800) << QRect(0, 0, 1280, 800) << false;
        QTest::newRow("a second screen to the right") << QRect(1920, 0, 1366, 728) << QRect(1920, 0, 1366, 728) << true;
    }
    void windowPlacement()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QFETCH(bool, maximised);
        const WindowPlacement place = WindowPlacement::initial(QSize(1280, 800), available);
        QCOMPARE(place.geometry, geometry);
        QCOMPARE(place.maximised, maximised);
    }
};

int main(int argc, char **argv)
{
    MemorySecureStore storage;
    if (!setDefaultSecureStore(&storage))
        return 1;
    AppSetup::beforeApplication();
    QGuiApplication app(argc, argv);
    AppStartTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_app_start.moc"
