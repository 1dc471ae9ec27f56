/*
 * Builds the app's services by hand, from storage up to the repositories, publishes them in the
 * process-wide registry and then loads the real root window on top of them. The registry holds
 * plain pointers while the harness owns the objects, so the destructor has to take the entries out
 * again before the members go. A test makes the harness, stores a session and queues answers as
 * needed, and then calls start(). What the app asks for later finds the queued answers in the fake
 * back-end.
 */
#include "app_harness.h"

#include "account_paths.h"
#include "view_test.h"

#include "app/app_setup.h"
#include "core/api/api_client.h"
#include "core/network/network_monitor.h"
#include "core/platform/file_note_store.h"
#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "core/update/update_service.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "features/update/update_service_provider.h"
#include "state/session.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

namespace ViewTest {

namespace {
// The order matters: the constructor pairs these names by index with its list of repositories, so
// a new entry goes to the same place in both. The destructor uses the same names to clear the
// entries.
const char *const kRepositoryEntries[] = {"canteenRepositoryProvider",           "canteenOrderRepositoryProvider",
                                          "canteenSettlementRepositoryProvider", "canteenFeatureRepositoryProvider",
                                          "consumptionCardRepositoryProvider",   "seckillEventRepositoryProvider"};
} // namespace

AppHarness::AppHarness(const QString &baseUrl, QNetworkAccessManager *network)
{
    // Whatever reaches for the process-wide storage finds memory, never the machine's keychain nor
    // its data folder.
    static MemorySecureStore processStorage;
    // Both stores are static because the defaults set below are not taken back in the destructor.
    // They have to outlive every harness the process makes.
    static MemorySecureStore processNotes;
    setDefaultSecureStore(&processStorage);
    setDefaultNoteStore(&processNotes);
    // The session store works on this harness's own storage, not on the static one, so a token
    // saved in one test is not found by the next.
    store = std::make_unique<SessionStore>(&storage);
    monitor = std::make_unique<NetworkMonitor>(&connectivity);
    // Blocks until the coroutine has finished, so the monitor is running before the client is
    // built on it.
    QCoro::waitFor(monitor->start());
    client = std::make_unique<ApiClient>(ApiTransportSettings{baseUrl.isEmpty() ? backend.baseUrl() : baseUrl},
                                         store.get(), monitor.get(), Clock::system(), network);
    catalog = std::make_unique<CanteenRepository>(client.get());
    orders = std::make_unique<CanteenOrderRepository>(client.get());
    settlement = std::make_unique<CanteenSettlementRepository>(client.get());
    features = std::make_unique<CanteenFeatureRepository>(client.get());
    cards = std::make_unique<ConsumptionCardRepository>(client.get());
    seckill = std::make_unique<SeckillEventRepository>(client.get());
    session = std::make_unique<SessionNotifier>(client.get(), store.get());
    // The factory hands over a bare pointer, which the unique_ptr takes into ownership. Like the
    // client, this service runs on the system clock: moving the manual clock affects only those
    // who look up "clockProvider".
    update.reset(createUpdateService(client->transport(), store.get(), Clock::system()));
    auto &registry = Registry::instance();
    registry.put(QStringLiteral("updateServiceProvider"), Registry::Scope::Process, update.get());
    registry.put(QStringLiteral("clockProvider"), Registry::Scope::Process, &clock);
    registry.put(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process, monitor.get());
    registry.put(QStringLiteral("sessionProvider"), Registry::Scope::Process, session.get());
    // The same order as kRepositoryEntries, since the loop below matches the two by index.
    const QList<QObject *> repositories{catalog.get(),  orders.get(), settlement.get(),
                                        features.get(), cards.get(),  seckill.get()};
    for (qsizetype i = 0; i < repositories.size(); ++i)
        registry.put(QString::fromLatin1(kRepositoryEntries[i]), Registry::Scope::Process, repositories.at(i));
}

HomeWatcher::HomeWatcher(QQuickItem *loader)
    : m_loader(loader)
{
    // The Loader's class is not public in Qt, so its signal can only be connected by name. That
    // needs note() to stay a declared slot.
    connect(loader, SIGNAL(itemChanged()), this, SLOT(note()));
    // The Loader may have its first item already, and no signal will come for that one.
    note();
}

// An item without a name is skipped, and so is a name equal to the last one noted: a, a, b, a is
// kept as a, b, a.
void HomeWatcher::note()
{
    auto *item = qvariant_cast<QQuickItem *>(m_loader->property("item"));
    const QString name = item ? item->objectName() : QString();
    if (!name.isEmpty() && (homes.isEmpty() || homes.last() != name))
        homes.append(name);
}

AppHarness::~AppHarness()
{
    // The watcher points at a Loader that belongs to the engine, so it goes first and notes
    // nothing of the teardown.
    m_watcher.reset();
    // A list still making the delegates it keeps ahead of its view would say so as a warning when
    // the engine goes; the test is over, so they are let finish first.
    if (engine) {
        // The window drives them only while it draws frames, so they are finished here.
        if (QQmlIncubationController *incubation = engine->incubationController()) {
            // At most 50 rounds of up to 100 ms, so delegates that never get ready cost about five
            // seconds and do not hang the test.
            for (int round = 0; round < 50 && incubation->incubatingObjectCount() > 0; ++round)
                incubation->incubateFor(100);
        }
    }
    engine.reset();
    auto &registry = Registry::instance();
    // The session's holders go before the repositories they talk through.
    registry.endSession();
    // Objects given to deleteLater() are deleted now, while the repositories they may use are
    // still alive. The event loop need not run again before the members go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The members are destroyed right after this body, so no entry may keep pointing at them.
    for (const char *entry : kRepositoryEntries)
        registry.put(QString::fromLatin1(entry), Registry::Scope::Process, nullptr);
    registry.put(QStringLiteral("sessionProvider"), Registry::Scope::Process, nullptr);
    registry.put(QStringLiteral("updateServiceProvider"), Registry::Scope::Process, nullptr);
    registry.put(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process, nullptr);
    registry.put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
}

void AppHarness::storeSession(const QString &token)
{
    QCoro::waitFor(store->save(token));
}

// False means that the setup failed, that there is no root window or no "home" item, or that the
// window was not exposed in time.
bool AppHarness::start(Wait wait)
{
    engine = std::make_unique<QQmlApplicationEngine>();
    if (!AppSetup::start(*engine))
        return false;
    QQuickWindow *root = window();
    if (!root)
        return false;
    // The window leaves a maximised state first, as a maximised window takes its size from the
    // screen.
    root->showNormal();
    root->setGeometry(QRect(QPoint(0, 0), windowSize));
    auto *loader = ViewTest::findItem(root, QStringLiteral("home"));
    if (!loader)
        return false;
    // The watcher can only be made once the window is loaded. A home shown by then is picked up by
    // its constructor.
    m_watcher = std::make_unique<HomeWatcher>(loader);
    if (wait == Wait::No)
        return true;
    if (!QTest::qWaitForWindowExposed(root))
        return false;
    // Keys go to the active window only: under X without a window manager nobody else makes it
    // active.
    root->requestActivate();
    (void)QTest::qWaitForWindowActive(root);
    return true;
}

QQuickWindow *AppHarness::window() const
{
    return engine && !engine->rootObjects().isEmpty() ? qobject_cast<QQuickWindow *>(engine->rootObjects().first())
                                                      : nullptr;
}

// Empty as well when there is no window or the Loader is not visible, because findItem() passes
// over hidden items.
QString AppHarness::homeName() const
{
    auto *loader = ViewTest::findItem(window(), QStringLiteral("home"));
    auto *item = loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
    return item ? item->objectName() : QString();
}

QJsonObject AppHarness::profile(const QString &shop)
{
    return QJsonObject{
        {QStringLiteral("id"), 7},
        {QStringLiteral("name"), QStringLiteral("王小明")},
        {QStringLiteral("nickname"), QStringLiteral("小明")},
        {QStringLiteral("current_shop"),
         QJsonObject{{QStringLiteral("id"), 1},
                     {QStringLiteral("name"), shop},
                     {QStringLiteral("business_modules"), QJsonArray{QStringLiteral("canteen")}}}},
        {QStringLiteral("current_sub_shop"),
         QJsonObject{{QStringLiteral("id"), 11}, {QStringLiteral("name"), QStringLiteral("一楼档口")}}},
        {QStringLiteral("is_super_admin"), false},
    };
}

void AppHarness::enqueueUpdateOffer()
{
    // The digest has the 64 hex digits of a SHA-256 but belongs to no package. Only the version
    // answer is queued here, not one for /pkg.apk.
    backend.enqueue(
        "GET", QStringLiteral("/api/app/version"),
        FakeAnswer::ok(QJsonObject{{QStringLiteral("latest_version_name"), QStringLiteral("9.9.9")},
                                   {QStringLiteral("latest_version_code"), 999},
                                   {QStringLiteral("download_url"), backend.baseUrl() + QStringLiteral("/pkg.apk")},
                                   {QStringLiteral("sha256"), QString(64, QLatin1Char('a'))},
                                   {QStringLiteral("changelog"), QStringLiteral("修复若干问题")}}));
}

// The shop list names shop 1 in its own right: a profile made with another shop name does not
// change it. The list of sub-shops is empty.
void AppHarness::enqueueProfile(const QJsonObject &answer)
{
    backend.enqueue("GET", AccountPaths::kProfile, FakeAnswer::ok(answer));
    backend.enqueue("GET", AccountPaths::kShops,
                    FakeAnswer::ok(QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                          {QStringLiteral("name"), QStringLiteral("禾岚记一号店")}}}));
    backend.enqueue("GET", AccountPaths::kSubShops,
                    FakeAnswer::ok(QJsonObject{{QStringLiteral("list"), QJsonArray{}}}));
}

void AppHarness::enqueueSignIn(const QString &token)
{
    backend.enqueue("POST", AccountPaths::kSessions, FakeAnswer::ok(QJsonObject{{QStringLiteral("token"), token}}));
    enqueueProfile();
}

} // namespace ViewTest
