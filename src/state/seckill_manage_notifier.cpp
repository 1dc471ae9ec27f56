/*
 * Runs the flash-sale sheet: it loads the events and dishes, keeps the editor's draft in the state
 * and sends changes to the back-end. openEditor fills the draft, the setters alter it, and save
 * checks it before creating or updating an event. save and toggleStatus share one pattern: send
 * the change, reload the list if it succeeded, then release the run with the outcome. Reads go
 * through numbered serials, so an overtaken answer is dropped.
 */
#include "state/seckill_manage_notifier.h"

#include "core/api/api_exception.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/registry/registry.h"
#include "data/models/model_read_error.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "state/repositories.h"

namespace {

// A new event runs for a week unless the cashier picks another end.
constexpr qint64 kDefaultLengthSecs = 7 * 24 * 3600;

// What the cashier is told of a step that failed (the back-end's refusal, or an answer that could
// not be read), or none once it is done; other errors pass on.
template<typename T> QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> step)
{
    // The step's value is discarded; only whether it failed matters. This lets create, update,
    // disable and load be handled alike.
    try {
        co_await std::move(step);
    } catch (const ApiException &e) {
        co_return e.message();
    } catch (const ModelReadError &e) {
        co_return e.userMessage();
    }
    co_return std::nullopt;
}

} // namespace

QString SeckillManageState::periodZh() const
{
    if (!startTime || !endTime)
        return QStringLiteral("未设置时间");
    return SeckillEvent::displayStamp(*startTime) + QStringLiteral(" ~ ") + SeckillEvent::displayStamp(*endTime);
}

std::optional<Dish> SeckillManageState::pickedDish() const
{
    if (!dishId)
        return std::nullopt;
    // openEditor sets dishId before the dishes are loaded, so an event's dish can be missing here
    // until that load is done.
    for (const Dish &dish : dishes)
        if (dish.id == *dishId)
            return dish;
    return std::nullopt;
}

QString SeckillManageState::editorTitle() const
{
    return editingId ? QStringLiteral("编辑秒杀活动") : QStringLiteral("新建秒杀活动");
}

SeckillManageNotifier::SeckillManageNotifier(SeckillEventRepository *events, CanteenRepository *catalog, Clock *clock,
                                             QObject *parent)
    : StateHolder(SeckillManageState(), parent)
    , m_events(events)
    , m_catalog(catalog)
    , m_clock(clock)
{
}

SeckillManageNotifier::~SeckillManageNotifier() = default;

QDateTime SeckillManageNotifier::_now() const
{
    // Looked up on each call, so without a clock of its own the holder follows whatever appClock()
    // currently returns.
    return (m_clock ? m_clock : appClock())->now();
}

QCoro::Task<> SeckillManageNotifier::load()
{
    return _readInto(m_loadSerial.next(), &SeckillManageState::loading, &SeckillManageState::events,
                     m_events->events());
}

QCoro::Task<> SeckillManageNotifier::openEditor(std::optional<SeckillEvent> event)
{
    // Read once, so that a new event's default start and end lie exactly seven days apart: 9 March
    // 08:05 gives 16 March 08:05.
    const QDateTime now = _now();
    _update([&](SeckillManageState &s) {
        s.editing = true;
        s.editingId = event ? std::optional<qint64>(event->id) : std::nullopt;
        s.dishId = event ? std::optional<qint64>(event->dishId) : std::nullopt;
        s.startTime = event && event->startTime ? *event->startTime : now;
        // The default end counts from now, not from the event's start, also when the event has a
        // start but no end.
        s.endTime = event && event->endTime ? *event->endTime : now.addSecs(kDefaultLengthSecs);
    });
    // Comes after the state update, so the editor is already open while the dishes load.
    co_await loadDishes();
}

QCoro::Task<> SeckillManageNotifier::loadDishes()
{
    return _readInto(m_dishSerial.next(), &SeckillManageState::loadingDishes, &SeckillManageState::dishes,
                     m_catalog->dishes());
}

void SeckillManageNotifier::pickDish(const Dish &dish)
{
    _update([&](SeckillManageState &s) { s.dishId = dish.id; });
}

void SeckillManageNotifier::setStart(const QDateTime &time)
{
    _update([&](SeckillManageState &s) { s.startTime = time; });
}

void SeckillManageNotifier::setEnd(const QDateTime &time)
{
    _update([&](SeckillManageState &s) { s.endTime = time; });
}

void SeckillManageNotifier::closeEditor()
{
    // Drops the draft but keeps the loaded dishes. A save already under way goes on, since it
    // works on its own copies.
    _update([](SeckillManageState &s) {
        s.editing = false;
        s.editingId = std::nullopt;
        s.dishId = std::nullopt;
        s.startTime = std::nullopt;
        s.endTime = std::nullopt;
    });
}

QCoro::Task<bool> SeckillManageNotifier::save(qint64 perUserLimit, qint64 stock, double seckillPrice)
{
    const SeckillManageState &s = m_state;
    std::optional<QString> refusal;
    // Only the first failed check is reported. Writing the price check as a negated comparison
    // also refuses NaN, which a plain "<= 0" would let through.
    if (!s.dishId)
        refusal = QStringLiteral("请选择菜品");
    else if (!(seckillPrice > 0))
        refusal = QStringLiteral("请输入大于 0 的秒杀价");
    else if (stock <= 0)
        refusal = QStringLiteral("请输入大于 0 的活动库存");
    else if (!s.startTime || !s.endTime)
        refusal = QStringLiteral("请选择活动开始与结束时间");
    else if (!(*s.endTime > *s.startTime))
        refusal = QStringLiteral("结束时间必须晚于开始时间");
    if (refusal) {
        // No state change, only the message; nothing has been sent and the editor stays open.
        _update({}, refusal);
        co_return false;
    }

    // Copied because s refers to the live state, which the cashier can change during the waits
    // below. Without the copy of editingId, closing the editor midway could mix up which event is
    // meant.
    const qint64 dishId = *s.dishId;
    const QDateTime start = *s.startTime;
    const QDateTime end = *s.endTime;
    const std::optional<qint64> editingId = s.editingId;
    // Submits overlap: `submitting` stays on until the last has ended, however it ended.
    Run run(this, &SeckillManageState::submitting);
    // Each wait gives what the cashier is told of a failure, or none.
    std::optional<std::optional<QString>> failure;
    if (!editingId) {
        failure =
            co_await run.lives(failureOf(m_events->create(dishId, seckillPrice, stock, perUserLimit, start, end)));
    } else {
        SeckillEventChanges changes;
        changes.dishId = dishId;
        changes.seckillPrice = seckillPrice;
        changes.stock = stock;
        changes.perUserLimit = perUserLimit;
        changes.startTime = start;
        changes.endTime = end;
        failure = co_await run.lives(failureOf(m_events->update(*editingId, changes)));
    }
    // Three cases: an outer none means the wait was given up, an inner none that the step is done,
    // and a text that it failed. Only a finished step is followed by the reload, whose own result
    // then replaces it.
    if (failure && !*failure)
        failure = co_await run.lives(failureOf(load()));
    if (!failure)
        co_return false;
    if (*failure) {
        // The editor is left open with its draft, so the cashier can correct it and save again.
        run.release({}, *failure);
        co_return false;
    }
    run.release([](SeckillManageState &st) {
        st.editing = false;
        st.editingId = std::nullopt;
    });
    co_return true;
}

QCoro::Task<> SeckillManageNotifier::toggleStatus(SeckillEvent event)
{
    // Taken from the event as passed in; it decides both the request and the closing message,
    // whatever the reload brings.
    const bool wasDisabled = event.isDisabled();
    Run run(this, &SeckillManageState::submitting);
    // Each wait gives what the cashier is told of a failure, or none.
    std::optional<std::optional<QString>> failure;
    if (wasDisabled) {
        // Only the status is filled in; dish, price, stock and times are left unset in the
        // changes.
        SeckillEventChanges changes;
        changes.status = QStringLiteral("active");
        failure = co_await run.lives(failureOf(m_events->update(event.id, changes)));
    } else {
        failure = co_await run.lives(failureOf(m_events->disable(event.id)));
    }
    if (failure && !*failure)
        failure = co_await run.lives(failureOf(load()));
    if (!failure)
        co_return;
    // A failure text wins; otherwise the message names the switch made, 已重新启用 for a formerly
    // disabled event and 已停用 for the rest.
    run.release({}, *failure ? **failure : wasDisabled ? QStringLiteral("已重新启用") : QStringLiteral("已停用"));
}

SeckillManageNotifier *seckillManageProvider()
{
    // Session scope, unlike the repositories it uses, because its state belongs to the signed-in
    // account. No clock is passed, so times come from appClock().
    return Registry::instance().get<SeckillManageNotifier>(
        QStringLiteral("seckillManageProvider"), Registry::Scope::Session,
        [] { return new SeckillManageNotifier(seckillEventRepositoryProvider(), canteenRepositoryProvider()); });
}
