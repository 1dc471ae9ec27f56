#include "state/pos_notifier.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "state/repositories.h"

#include <QTimer>

#include <exception>
#include <vector>

namespace {

// Open orders as the held-orders box lists them.
constexpr auto kHeldStatuses = "pending,confirmed";
constexpr int kHeldOrdersPage = 100;
constexpr int kDishesPage = 1000;

} // namespace

PosNotifier::PosNotifier(PosRepositories repositories, QObject *parent)
    : StateHolder(PosState::initial(), parent)
    , m_repositories(repositories)
{
    QTimer::singleShot(0, this, [this] { launchTask(boot(), QStringLiteral("workbench start-up load")); });
}

PosNotifier::~PosNotifier() = default;

QCoro::Task<DishOrder> PosNotifier::_readOrder(qint64 orderId)
{
    return m_repositories.catalog->order(orderId);
}

QCoro::Task<bool> PosNotifier::_showOrderAgain(qint64 orderId, std::optional<QString> toast)
{
    const ToastOf toastOf = [toast](const DishOrder &) { return toast; };
    return _showOrderAgain(orderId, toastOf);
}

QCoro::Task<bool> PosNotifier::_showOrderAgain(qint64 orderId, ToastOf toastOf)
{
    const Run context(this);
    DishOrder fresh = co_await _readOrder(orderId);
    if (!context.current())
        co_return false;
    const std::optional<QString> toast = toastOf(fresh);
    _update([&](PosState &s) { s.order = std::move(fresh); }, toast);
    co_return true;
}

QCoro::Task<> PosNotifier::_rereadIfCurrent(qint64 orderId)
{
    if (!m_state.order || m_state.order->id != orderId)
        co_return;
    const Run context(this);
    DishOrder fresh = co_await _readOrder(orderId);
    if (!context.current())
        co_return;
    // Only when it is still the current order after the read.
    _update([&](PosState &s) {
        if (s.order && s.order->id == orderId)
            s.order = std::move(fresh);
    });
}

namespace {

// Why an order that was open here is no longer: none while it is still open.
std::optional<QString> closedElsewhere(const DishOrder &fresh)
{
    if (fresh.canEditDishes())
        return std::nullopt;
    if (fresh.isCheckouted() || fresh.isCompleted())
        return QStringLiteral("这张单已在别处结账，已从收银台移开");
    if (fresh.isCancelled())
        return QStringLiteral("这张单已在别处作废，已从收银台移开");
    if (fresh.isClosedStatus())
        return QStringLiteral("这张单已在别处") + fresh.statusZh() + QStringLiteral("，已从收银台移开");
    return std::nullopt;
}

} // namespace

QCoro::Task<> PosNotifier::_afterRefusal(qint64 orderId, ApiException refusal)
{
    const Run context(this);
    const bool wasOpenHere = m_state.order && m_state.order->id == orderId && m_state.order->canEditDishes();
    if (refusal.delivery() != ApiException::Delivery::Refused || !wasOpenHere) {
        _toast(refusal.message());
        co_return;
    }
    std::optional<DishOrder> fresh;
    try {
        fresh = co_await _readOrder(orderId);
    } catch (const ApiException &) {
        // The refusal is what the cashier needs to read; the order stays as shown.
    }
    if (!context.current())
        co_return;
    const std::optional<QString> gone = fresh ? closedElsewhere(*fresh) : std::nullopt;
    QString text = refusal.message();
    if (gone) {
        if (!text.isEmpty() && !QStringLiteral("。！？").contains(text.back()))
            text += QStringLiteral("。");
        text += *gone;
    }
    _update(
        [&](PosState &s) {
            if (!fresh || !s.order || s.order->id != orderId)
                return;
            if (gone)
                s.order = std::nullopt;
            else
                s.order = std::move(*fresh);
        },
        text);
}

QCoro::Task<std::optional<DishOrder>> PosNotifier::readOrderAgain(qint64 orderId)
{
    const Run context(this);
    std::optional<DishOrder> fresh;
    try {
        fresh = co_await _readOrder(orderId);
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    if (!context.current())
        co_return std::nullopt;
    _update([&](PosState &s) {
        if (s.order && s.order->id == orderId)
            s.order = fresh;
    });
    co_return fresh;
}

template<typename T>
QCoro::Task<> PosNotifier::_load(QCoro::Task<T> read, std::function<void(PosState &, T)> apply, Run context,
                                 QStringList *errors)
{
    std::optional<T> value;
    try {
        value = co_await std::move(read);
    } catch (const ApiException &e) {
        if (context.current())
            errors->append(e.message());
        co_return;
    }
    if (!context.current())
        co_return;
    _update([&](PosState &s) { apply(s, std::move(*value)); });
}

QCoro::Task<> PosNotifier::boot()
{
    const Run context(this);
    _update([](PosState &s) { s.booting = true; });

    QStringList errors;
    CanteenRepository *catalog = m_repositories.catalog;
    // Tasks start at once: the five reads overlap; each writes its field as it arrives.
    std::vector<QCoro::Task<>> loads;
    loads.push_back(_load<QList<DiningTableCategory>>(
        catalog->tableCategories(), [](PosState &s, QList<DiningTableCategory> v) { s.tableCategories = std::move(v); },
        context, &errors));
    loads.push_back(_load<QList<DishCategory>>(
        catalog->dishCategories(), [](PosState &s, QList<DishCategory> v) { s.dishCategories = std::move(v); }, context,
        &errors));
    loads.push_back(_load<QList<DiningTable>>(
        catalog->tables(m_state.tableCategoryId), [](PosState &s, QList<DiningTable> v) { s.tables = std::move(v); },
        context, &errors));
    loads.push_back(_load<QList<Dish>>(
        catalog->dishes(kDishesPage), [](PosState &s, QList<Dish> v) { s.dishes = std::move(v); }, context, &errors));
    loads.push_back(_load<ShopFeatures>(
        m_repositories.features->shopFeatures(), [](PosState &s, ShopFeatures v) { s.features = std::move(v); },
        context, &errors));

    // A failure of another kind (an answer a model cannot read) ends the load once all are in.
    std::exception_ptr otherFailure;
    for (QCoro::Task<> &load : loads) {
        try {
            co_await std::move(load);
        } catch (...) {
            if (!otherFailure)
                otherFailure = std::current_exception();
        }
    }
    if (!context.alive())
        co_return;
    if (otherFailure) {
        if (context.current())
            _update([](PosState &s) { s.booting = false; });
        std::rethrow_exception(otherFailure);
    }
    if (!context.current())
        co_return;

    co_await refreshHolds();
    if (!context.current())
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
    m_memberSearches.drop();
    m_cardSearches.drop();
    m_reportReads.drop();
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
    const Run guard(this, &PosState::busy);
    try {
        const QString statuses = QString::fromLatin1(kHeldStatuses);
        QList<DishOrder> holds = co_await m_repositories.catalog->orders(statuses, std::nullopt, kHeldOrdersPage);
        if (!guard.current())
            co_return;
        _update([&](PosState &s) { s.holds = std::move(holds); });
    } catch (const ApiException &e) {
        guard.failed(e);
    }
}

QCoro::Task<> PosNotifier::_syncAfterWrite()
{
    const Run context(this);
    co_await refreshTables();
    if (!context.current())
        co_return;
    co_await refreshHolds();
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
