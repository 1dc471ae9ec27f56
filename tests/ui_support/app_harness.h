#pragma once

// The whole desk in a test: the real root window, started as main() starts it, against the fake
// back-end, with its own secure storage, network monitor and session holder put into the registry,
// and the app clock driven by the test.

#include "fake_backend.h"
#include "manual_clock.h"
#include "scripted_connectivity_source.h"

#include "core/platform/memory_secure_store.h"

#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>

#include <QSize>

#include <memory>

class ApiClient;
class QNetworkAccessManager;
class CanteenFeatureRepository;
class CanteenOrderRepository;
class CanteenRepository;
class CanteenSettlementRepository;
class ConsumptionCardRepository;
class SeckillEventRepository;
class NetworkMonitor;
class QQuickItem;
class QQuickWindow;
class SessionNotifier;
class SessionStore;
class UpdateService;

namespace ViewTest {

// Notes every home the root's Loader shows, as soon as it shows it.
class HomeWatcher : public QObject
{
    Q_OBJECT
public:
    explicit HomeWatcher(QQuickItem *loader);
    QStringList homes;

public slots:
    void note();

private:
    QQuickItem *m_loader;
};

class AppHarness
{
public:
    // Against the fake back-end, or against the server at baseUrl (the dev back-end).
    // network: the client's network access (Qt's own when none), kept by the caller.
    explicit AppHarness(const QString &baseUrl = QString(), QNetworkAccessManager *network = nullptr);
    ~AppHarness();

    // A stored session, as a previous run would have left it.
    void storeSession(const QString &token);
    // Loads the root window (AppSetup::start) at windowSize and waits until it is exposed and
    // active. Without the wait, it returns once the window is shown: QTest's waits sleep in
    // 10 ms steps, which a benchmark of the start must not count.
    enum class Wait {
        ForWindow,
        No
    };
    bool start(Wait wait = Wait::ForWindow);

    // The size the window is shown at: a common counter screen, whatever the test platform's
    // screen is (offscreen has an 800 × 600 one, where the desk would open maximised).
    QSize windowSize{1366, 768};

    QQuickWindow *window() const;
    // objectName of the item the root's home Loader shows now ("" before it has one).
    QString homeName() const;
    // Every home shown since start, in order, without repeats in a row.
    QStringList homes() const { return m_watcher ? m_watcher->homes : QStringList(); }

    FakeBackend backend;
    ManualClock clock;
    MemorySecureStore storage;
    ScriptedConnectivitySource connectivity;
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<SessionNotifier> session;
    std::unique_ptr<UpdateService> update;
    // The workbench's repositories, over the harness's client.
    std::unique_ptr<CanteenRepository> catalog;
    std::unique_ptr<CanteenOrderRepository> orders;
    std::unique_ptr<CanteenSettlementRepository> settlement;
    std::unique_ptr<CanteenFeatureRepository> features;
    std::unique_ptr<ConsumptionCardRepository> cards;
    std::unique_ptr<SeckillEventRepository> seckill;
    std::unique_ptr<QQmlApplicationEngine> engine;

    // A profile answer for the sign-in and restore paths.
    static QJsonObject profile(const QString &shop = QStringLiteral("禾岚记一号店"));
    // Queues the answers of a successful sign-in: token, profile, shops and sub-shops.
    void enqueueSignIn(const QString &token = QStringLiteral("tok-1"));
    // Queues a version answer that offers 9.9.9 (code 999).
    void enqueueUpdateOffer();
    // Queues the answers of a successful restore: profile, shops and sub-shops.
    void enqueueProfile(const QJsonObject &answer = profile());

private:
    std::unique_ptr<HomeWatcher> m_watcher;
};

} // namespace ViewTest
