#include "app/app_setup.h"

#include "core/async/launch.h"
#include "core/config/app_config.h"
#include "core/network/network_monitor.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/window/fullscreen_controller.h"
#include "data/permission/profile_source.h"
#include "features/update/update_prompt.h"
#include "state/network.h"
#include "state/session.h"
#include "ui/session_profile_source.h"
#include "ui/window_system_ui.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <chrono>
#include <memory>

Q_IMPORT_QML_PLUGIN(CanteenDeskPlugin)

Q_LOGGING_CATEGORY(lcAppSetup, "canteen.app")

namespace AppSetup {

namespace {
void startNetworkMonitor()
{
    launchTask(networkMonitorProvider()->start(), QStringLiteral("network monitor start"));
}

// Starts the network monitor with the first frame drawn once the session is ready, that is the
// first frame of the sign-in page or the workbench: the waiting page's frames come before the
// session restore has answered, and the monitor's backend would delay the home behind them.
// Under the threaded render loop a waiting page's frame can still be swapped after the restore
// has answered, so the frame is told by when it was synchronised: both handlers run where the
// frame is made, and the session is read while the GUI thread waits for the synchronisation.
void startNetworkMonitorAfterHome(QQuickWindow *window)
{
    auto homeSynced = std::make_shared<std::atomic_bool>(false);
    auto started = std::make_shared<std::atomic_bool>(false);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [homeSynced] {
            if (!homeSynced->load() && sessionProvider()->state().ready)
                homeSynced->store(true);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, homeSynced, started] {
            if (homeSynced->load() && !started->exchange(true))
                QMetaObject::invokeMethod(window, &startNetworkMonitor, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

// The silent update check, once per start: 3 s after the root window is made, on the app clock,
// and only while the window still lives.
constexpr std::chrono::milliseconds kSilentUpdateCheckDelay{3000};

void startSilentUpdateCheck(QObject *root)
{
    ClockTimer *timer = appClock()->createTimer(root);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, UpdatePrompt::instance(), &UpdatePrompt::startSilentCheck);
    timer->start(kSilentUpdateCheckDelay);
}

// Reads the system's font list on a pool thread while the root QML loads. The first text the
// desk lays out would otherwise wait for it on the GUI thread (fontconfig reads every font's
// description, about a tenth of the time to the first frame); the font database is thread-safe
// and whoever needs it first waits for the one read.
void readFontListAside()
{
    QThreadPool::globalInstance()->start([] { (void)QFontDatabase::families(); });
}
} // namespace

void beforeApplication()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The desk declares one locale; the toolkit's own texts keep their defaults.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void prepareEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

bool start(QQmlApplicationEngine &engine)
{
    // The configuration refuses such a build; should one run all the same, the transport refuses
    // every request and the sign-in says why.
    if (!AppConfig::isSafeAddress(QUrl(AppConfig::baseUrl())))
        qCCritical(lcAppSetup).noquote() << "the back-end address" << AppConfig::baseUrl()
                                         << "is plain http to another machine: nothing is sent to it";
    readFontListAside();
    prepareEngine(engine);
    // The permission checks of every screen follow the signed-in profile.
    setCurrentProfileSource(new SessionProfileSource(sessionProvider(), &engine));
    engine.load(QUrl(QStringLiteral("qrc:/CanteenDesk/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    WindowPlacement::apply(window);
    startSilentUpdateCheck(engine.rootObjects().constFirst());
    // The monitor starts once the home is on screen, and nobody waits for its first reading:
    // loading the system's connectivity backend maps a plugin and may ask the system bus. Until
    // then the desk counts as online, as it does before any first reading.
    if (window)
        startNetworkMonitorAfterHome(window);
    else
        startNetworkMonitor();
    // Without a host window channel, full screen is the application window's own.
    static WindowSystemUi windowUi;
    windowUi.setWindow(window);
    FullscreenController::instance()->setSystemUi(&windowUi);
    return true;
}

} // namespace AppSetup
