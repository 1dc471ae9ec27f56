#include "state/point_records_notifier.h"

#include "core/api/api_exception.h"
#include "core/registry/registry.h"
#include "data/models/point_record_page.h"
#include "data/repositories/canteen_feature_repository.h"
#include "state/repositories.h"

#include <QPointer>

QList<PointTypeFilter> PointTypeFilters::all()
{
    return {PointTypeFilter::all, PointTypeFilter::earn, PointTypeFilter::spend, PointTypeFilter::refund,
            PointTypeFilter::adjust};
}

QString PointTypeFilters::label(PointTypeFilter filter)
{
    switch (filter) {
    case PointTypeFilter::all: return QStringLiteral("全部");
    case PointTypeFilter::earn: return QStringLiteral("获得");
    case PointTypeFilter::spend: return QStringLiteral("抵扣");
    case PointTypeFilter::refund: return QStringLiteral("返还");
    case PointTypeFilter::adjust: return QStringLiteral("调整");
    }
    return QString();
}

QString PointTypeFilters::apiValue(PointTypeFilter filter)
{
    switch (filter) {
    case PointTypeFilter::all: return QString();
    case PointTypeFilter::earn: return QStringLiteral("earn");
    case PointTypeFilter::spend: return QStringLiteral("spend");
    case PointTypeFilter::refund: return QStringLiteral("refund");
    case PointTypeFilter::adjust: return QStringLiteral("adjust");
    }
    return QString();
}

PointRecordsNotifier::PointRecordsNotifier(CanteenFeatureRepository *features, QObject *parent)
    : QObject(parent)
    , m_features(features)
{
}

PointRecordsNotifier::~PointRecordsNotifier() = default;

void PointRecordsNotifier::_update(const Change &change, std::optional<QString> toast)
{
    if (change)
        change(m_state);
    if (toast)
        m_state.toast = toast;
    emit stateChanged();
    if (toast)
        emit toastRaised(*toast);
}

QCoro::Task<> PointRecordsNotifier::_load(int page, bool append)
{
    const QPointer<PointRecordsNotifier> self(this);
    if (!append)
        ++m_generation;
    const quint64 generation = m_generation;
    _update([&](PointRecordsState &s) {
        s.loading = !append;
        s.loadingMore = append;
    });
    const std::optional<qint64> memberId = m_state.member ? std::optional<qint64>(m_state.member->id) : std::nullopt;
    const QString changeType = PointTypeFilters::apiValue(m_state.filter);
    std::optional<PointRecordPage> answer;
    std::optional<QString> failure;
    try {
        answer = co_await m_features->dishPointRecords(memberId, changeType, page);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (self && generation == m_generation)
            _update([](PointRecordsState &s) {
                s.loading = false;
                s.loadingMore = false;
            });
        throw;
    }
    // A refresh or a change of filter or member came after this page was asked for.
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        _update(
            [](PointRecordsState &s) {
                s.loading = false;
                s.loadingMore = false;
            },
            failure);
        co_return;
    }
    _update([&](PointRecordsState &s) {
        if (append)
            s.items += answer->items;
        else
            s.items = answer->items;
        s.total = answer->total;
        s.page = page;
        s.loading = false;
        s.loadingMore = false;
    });
}

QCoro::Task<> PointRecordsNotifier::refresh()
{
    co_await _load(1, false);
}

QCoro::Task<> PointRecordsNotifier::loadMore()
{
    if (m_state.loading || m_state.loadingMore || !m_state.hasMore())
        co_return;
    co_await _load(m_state.page + 1, true);
}

QCoro::Task<> PointRecordsNotifier::applyFilter(PointTypeFilter filter)
{
    _update([&](PointRecordsState &s) {
        s.filter = filter;
        s.page = 1;
    });
    co_await refresh();
}

QCoro::Task<> PointRecordsNotifier::setMember(std::optional<CanteenMember> member)
{
    _update([&](PointRecordsState &s) {
        s.member = std::move(member);
        s.page = 1;
    });
    co_await refresh();
}

void PointRecordsNotifier::clearToast()
{
    if (!m_state.toast)
        return;
    _update([](PointRecordsState &s) { s.toast = std::nullopt; });
}

PointRecordsNotifier *pointRecordsProvider()
{
    return Registry::instance().get<PointRecordsNotifier>(
        QStringLiteral("pointRecordsProvider"), Registry::Scope::Session,
        [] { return new PointRecordsNotifier(canteenFeatureRepositoryProvider()); });
}
