#include "state/kds_notifier.h"

#include "core/api/api_exception.h"
#include "core/registry/registry.h"
#include "core/voice/pickup_voice.h"
#include "core/voice/voice_preference.h"
#include "data/models/json_read.h"
#include "data/repositories/canteen_order_repository.h"
#include "state/repositories.h"
#include "state/voice.h"

#include <QJsonObject>

#include <exception>

namespace {

// Counts a board read as in flight for as long as it lives.
class ReadInFlight
{
public:
    explicit ReadInFlight(int *reads, QObject *owner)
        : m_reads(reads)
        , m_owner(owner)
    {
        ++*m_reads;
    }
    ~ReadInFlight()
    {
        if (m_owner)
            --*m_reads;
    }
    ReadInFlight(const ReadInFlight &) = delete;
    ReadInFlight &operator=(const ReadInFlight &) = delete;

private:
    int *m_reads;
    QPointer<QObject> m_owner;
};

} // namespace

KdsNotifier::KdsNotifier(CanteenOrderRepository *orders, PickupVoice *voice, VoicePreference *preference,
                         QObject *parent)
    : QObject(parent)
    , m_orders(orders)
    , m_voice(voice)
    , m_preference(preference)
{
}

void KdsNotifier::_update(const Change &change, std::optional<QString> toast)
{
    if (change)
        change(m_state);
    if (toast)
        m_state.toast = toast;
    emit stateChanged();
    if (toast)
        emit toastRaised(*toast);
}

void KdsNotifier::clearToast()
{
    if (!m_state.toast)
        return;
    _update([](KdsState &s) { s.toast = std::nullopt; });
}

QCoro::Task<> KdsNotifier::refresh()
{
    QPointer<KdsNotifier> self(this);
    const quint64 generation = ++m_boardGeneration;
    const QString scope = kdsScopeApiValue(m_state.scope);
    const ReadInFlight inFlight(&m_reads, this);
    _update([](KdsState &s) { s.loading = !s.board.has_value(); });

    std::optional<KdsBoard> board;
    std::optional<QString> failure;
    try {
        board = co_await m_orders->kdsBoard(scope);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (self && generation == m_boardGeneration)
            _update([](KdsState &s) { s.loading = false; });
        throw;
    }
    // Only the latest read writes: an answer for the tab the cashier has left, or one overtaken
    // by a later read, is dropped.
    if (!self || generation != m_boardGeneration)
        co_return;
    if (failure) {
        _update([](KdsState &s) { s.loading = false; }, failure);
        co_return;
    }
    _update([&board](KdsState &s) {
        s.todoOrderCount = board->todoOrderCount;
        s.todoQuantity = board->todoQuantity;
        s.board = std::move(board);
        s.loading = false;
    });
}

QCoro::Task<> KdsNotifier::refreshBadge()
{
    QPointer<KdsNotifier> self(this);
    const QString scope = kdsScopeApiValue(KdsScope::Todo);
    KdsBoard board;
    try {
        board = co_await m_orders->kdsBoard(scope);
    } catch (const ApiException &) {
        co_return;
    }
    if (!self)
        co_return;
    _update([&board](KdsState &s) {
        s.todoOrderCount = board.todoOrderCount;
        s.todoQuantity = board.todoQuantity;
    });
}

QCoro::Task<> KdsNotifier::applyScope(KdsScope scope)
{
    _update([scope](KdsState &s) { s.scope = scope; });
    co_await refresh();
}

QCoro::Task<> KdsNotifier::incrementItem(KdsItem item)
{
    return _itemAction(std::move(item), true);
}

QCoro::Task<> KdsNotifier::pickUpItem(KdsItem item)
{
    return _itemAction(std::move(item), false);
}

QCoro::Task<> KdsNotifier::_itemAction(KdsItem item, bool increment)
{
    if (m_state.busyItemId)
        co_return;
    QPointer<KdsNotifier> self(this);
    const qint64 itemId = item.id;
    _update([itemId](KdsState &s) { s.busyItemId = itemId; });
    const auto release = [&self] {
        if (self)
            self->_update([](KdsState &s) { s.busyItemId = std::nullopt; });
    };

    QString pickupNo;
    QString toast;
    try {
        try {
            QCoro::Task<KdsItemOutcome> request =
                increment ? m_orders->incrementItem(itemId) : m_orders->pickUpItem(itemId);
            const KdsItemOutcome outcome = co_await std::move(request);
            pickupNo = outcome.pickupNo;
            toast = increment
                        ? QStringLiteral("%1 已完成 %2 杯").arg(outcome.item.dishName, outcome.item.progressText())
                        : QStringLiteral("%1 已出餐").arg(item.dishName);
        } catch (const ApiException &e) {
            pickupNo.clear();
            toast = e.message();
        }
        if (!self)
            co_return;
        _update({}, toast);
        co_await refresh();
    } catch (...) {
        // Nothing is spoken after a failure of another kind.
        release();
        throw;
    }
    if (!self)
        co_return;
    release();
    co_await _announce(pickupNo);
}

QCoro::Task<> KdsNotifier::pickUpOrder(KdsOrder order)
{
    if (m_state.busyOrderId)
        co_return;
    QPointer<KdsNotifier> self(this);
    const qint64 orderId = order.orderId;
    _update([orderId](KdsState &s) { s.busyOrderId = orderId; });
    const auto release = [&self] {
        if (self)
            self->_update([](KdsState &s) { s.busyOrderId = std::nullopt; });
    };

    QString pickupNo;
    QString toast;
    try {
        try {
            const QJsonObject answer = co_await m_orders->pickUpOrder(orderId);
            const QString count =
                JsonRead::toText(answer.value(u"picked_up_count"), QString::number(order.totalQuantity));
            pickupNo = JsonRead::toText(answer.value(u"pickup_no")).trimmed();
            toast = QStringLiteral("已出餐 %1 份，取餐号 %2").arg(count, order.displayNo());
        } catch (const ApiException &e) {
            pickupNo.clear();
            toast = e.message();
        }
        if (!self)
            co_return;
        _update({}, toast);
        co_await refresh();
    } catch (...) {
        release();
        throw;
    }
    if (!self)
        co_return;
    release();
    co_await _announce(pickupNo);
}

QCoro::Task<> KdsNotifier::_announce(QString pickupNo)
{
    if (!m_state.voiceEnabled || pickupNo.trimmed().isEmpty() || !m_voice)
        co_return;
    co_await m_voice->announce(pickupNo);
}

QCoro::Task<> KdsNotifier::toggleVoice()
{
    const bool enabled = !m_state.voiceEnabled;
    _update([enabled](KdsState &s) { s.voiceEnabled = enabled; },
            enabled ? QStringLiteral("语音叫号已开启，出齐一单会连播两遍") : QStringLiteral("语音叫号已关闭"));
    if (!m_preference)
        co_return;
    try {
        co_await m_preference->save(enabled);
    } catch (const std::exception &) {
        // The switch holds for this run even where it cannot be stored.
    }
}

QCoro::Task<> KdsNotifier::loadVoicePreference()
{
    if (!m_preference)
        co_return;
    QPointer<KdsNotifier> self(this);
    bool enabled = m_state.voiceEnabled;
    try {
        enabled = co_await m_preference->load();
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    _update([enabled](KdsState &s) { s.voiceEnabled = enabled; });
}

KdsNotifier *kdsProvider()
{
    return Registry::instance().get<KdsNotifier>(QStringLiteral("kdsProvider"), Registry::Scope::Session, [] {
        return new KdsNotifier(canteenOrderRepositoryProvider(), pickupVoiceProvider(), voicePreferenceProvider());
    });
}
