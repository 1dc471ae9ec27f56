#include "state/pos_notifier.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "state/pos_lines.h"
#include "state/pos_members.h"
#include "state/pos_orders.h"
#include "state/pos_payments.h"
#include "state/pos_rooms.h"
#include "state/pos_shift.h"
#include "state/pos_tables.h"
#include "state/repositories.h"

#include <QTimer>

#include <exception>
#include <vector>

namespace {

// The orders that still need the cashier, as the held-orders box lists them: open ones, and paid
// ones waiting for 结账 (a takeaway among them is on no table to reach it by).
constexpr auto kHeldStatuses = "pending,confirmed,checkouted";
constexpr int kHeldOrdersPage = 100;
constexpr int kDishesPage = 1000;

} // namespace

PosNotifier::PosNotifier(PosRepositories repositories, QObject *parent)
    : StateHolder(PosState::initial(), parent)
    , m_repositories(repositories)
    , m_tables(std::make_unique<PosTables>(*this))
    , m_lines(std::make_unique<PosLines>(*this))
    , m_orders(std::make_unique<PosOrders>(*this))
    , m_payments(std::make_unique<PosPayments>(*this))
    , m_members(std::make_unique<PosMembers>(*this))
    , m_rooms(std::make_unique<PosRooms>(*this))
    , m_shift(std::make_unique<PosShift>(*this))
    , m_busyDelay(appClock()->createTimer(this))
{
    m_busyDelay->setSingleShot(true);
    connect(m_busyDelay, &ClockTimer::timeout, this, [this] { _showBusy(busy()); });
    connect(this, &PosNotifier::stateChanged, this, &PosNotifier::_followBusy);
    _followBusy();
    QTimer::singleShot(0, this, [this] { launchTask(boot(), QStringLiteral("workbench start-up load")); });
}

PosNotifier::~PosNotifier() = default;

void PosNotifier::_followBusy()
{
    if (!busy()) {
        m_busyDelay->stop();
        _showBusy(false);
    } else if (!m_busyShown && !m_busyDelay->isActive()) {
        m_busyDelay->start(busyShowDelay);
    }
}

void PosNotifier::_showBusy(bool shown)
{
    if (shown == m_busyShown)
        return;
    m_busyShown = shown;
    emit busyShownChanged();
}

QCoro::Task<std::optional<DishOrder>> PosNotifier::readOrderAgain(qint64 orderId)
{
    const Run run(this);
    std::optional<DishOrder> fresh;
    try {
        fresh = co_await run(m_repositories.catalog->order(orderId));
    } catch (const ApiException &) {
        co_return std::nullopt;
    } catch (const ModelReadError &) {
        co_return std::nullopt;
    }
    if (!fresh)
        co_return std::nullopt;
    _update([&](PosState &s) {
        if (s.order && s.order->id == orderId)
            s.order = fresh;
    });
    co_return fresh;
}

template<typename T>
QCoro::Task<> PosNotifier::_load(QCoro::Task<T> read, std::function<void(PosState &, T)> apply, Guard run,
                                 QStringList *errors)
{
    std::optional<T> value;
    try {
        value = co_await run(std::move(read));
    } catch (const ApiException &e) {
        // Counted only while the run holds: an error passes through the wait either way.
        if (run.holds())
            errors->append(e.message());
        co_return;
    }
    if (!value)
        co_return;
    _update([&](PosState &s) { apply(s, std::move(*value)); });
}

QCoro::Task<> PosNotifier::boot()
{
    const Run run(this);
    _update([](PosState &s) { s.booting = true; });

    QStringList errors;
    CanteenRepository *catalog = m_repositories.catalog;
    // Tasks start at once: the five reads overlap; each writes its field as it arrives.
    std::vector<QCoro::Task<>> loads;
    loads.push_back(_load<QList<DiningTableCategory>>(
        catalog->tableCategories(), [](PosState &s, QList<DiningTableCategory> v) { s.tableCategories = std::move(v); },
        run, &errors));
    loads.push_back(_load<QList<DishCategory>>(
        catalog->dishCategories(), [](PosState &s, QList<DishCategory> v) { s.dishCategories = std::move(v); }, run,
        &errors));
    loads.push_back(_load<QList<DiningTable>>(
        catalog->tables(m_state.tableCategoryId), [](PosState &s, QList<DiningTable> v) { s.tables = std::move(v); },
        run, &errors));
    loads.push_back(_load<QList<Dish>>(
        catalog->dishes(kDishesPage), [](PosState &s, QList<Dish> v) { s.dishes = std::move(v); }, run, &errors));
    loads.push_back(_load<ShopFeatures>(
        m_repositories.features->shopFeatures(), [](PosState &s, ShopFeatures v) { s.features = std::move(v); }, run,
        &errors));

    // A failure of another kind (an answer a model cannot read) ends the load once all are in; the
    // cashier is told of an unreadable answer, and anything else passes on while the holder lives
    // (the run is asked, not waited through: each load's error is kept until all are in).
    std::exception_ptr otherFailure;
    for (QCoro::Task<> &load : loads) {
        try {
            co_await std::move(load);
        } catch (...) {
            if (!otherFailure)
                otherFailure = std::current_exception();
        }
    }
    if (!run.lives.holds())
        co_return;
    if (otherFailure) {
        if (run.holds())
            _update([](PosState &s) { s.booting = false; });
        try {
            std::rethrow_exception(otherFailure);
        } catch (...) {
            run.failed();
        }
        co_return;
    }
    if (!run.holds())
        co_return;

    if (!co_await run(refreshHolds()))
        co_return;
    if (errors.isEmpty())
        _update([](PosState &s) { s.booting = false; });
    else
        _update([](PosState &s) { s.booting = false; }, errors.first());
}

QCoro::Task<> PosNotifier::reloadForContextChange()
{
    // Searches and reads asked for in the previous shop write nowhere either.
    _moveOn();
    m_members->_dropReads();
    m_shift->_dropReads();
    // Anything running keeps counting in `busy` until it ends.
    _update([](PosState &s) {
        const bool busy = s.busy;
        s = PosState::initial();
        s.busy = busy;
    });
    co_await boot();
}

QCoro::Task<> PosNotifier::refreshHolds()
{
    const Run run(this, &PosState::busy);
    try {
        const QString statuses = QString::fromLatin1(kHeldStatuses);
        std::optional<QList<DishOrder>> holds =
            co_await run(m_repositories.catalog->orders(statuses, std::nullopt, kHeldOrdersPage));
        if (!holds)
            co_return;
        // A paid delivery order waits in the takeout list, which accepts and dispatches it.
        holds->removeIf([](const DishOrder &order) { return order.isCheckouted() && order.isTakeout(); });
        _update([&](PosState &s) { s.holds = std::move(*holds); });
    } catch (...) {
        run.failed();
    }
}

PosNotifier *posProvider()
{
    return Registry::instance().get<PosNotifier>(QStringLiteral("posProvider"), Registry::Scope::Session, [] {
        PosRepositories repositories;
        repositories.catalog = canteenRepositoryProvider();
        repositories.orders = canteenOrderRepositoryProvider();
        repositories.settlement = canteenSettlementRepositoryProvider();
        repositories.features = canteenFeatureRepositoryProvider();
        repositories.cards = consumptionCardRepositoryProvider();
        repositories.session =
            repositories.orders && repositories.orders->api() ? repositories.orders->api()->session() : nullptr;
        return new PosNotifier(repositories);
    });
}
