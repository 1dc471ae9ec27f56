/*
 * Loads a session's points records page by page and turns each filter choice into a label and a
 * query value. A read starts with a ticket from m_paging; _load builds the query from the filter
 * and member in m_state, and _readPage takes the answer into the state's records. Changing the
 * filter or member therefore writes the state first and refreshes after.
 */
#include "state/point_records_notifier.h"

#include "core/registry/registry.h"
#include "data/models/point_record_page.h"
#include "data/repositories/canteen_feature_repository.h"
#include "state/repositories.h"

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
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new filter is not handled.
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
    : StateHolder(PointRecordsState(), parent)
    , m_features(features)
{
}

PointRecordsNotifier::~PointRecordsNotifier() = default;

QCoro::Task<> PointRecordsNotifier::_load(PageTicket ticket)
{
    // Filter and member are read here, before the request is made, so a later change does not
    // alter a query already built.
    const std::optional<qint64> memberId = m_state.member ? std::optional<qint64>(m_state.member->id) : std::nullopt;
    const QString changeType = PointTypeFilters::apiValue(m_state.filter);
    QCoro::Task<PointRecordPage> read = m_features->dishPointRecords(memberId, changeType, ticket.page());
    // Not a coroutine itself: it hands the caller _readPage's task, with the read moved into it.
    return _readPage(ticket, &PointRecordsState::records, std::move(read));
}

QCoro::Task<> PointRecordsNotifier::refresh()
{
    co_await _load(m_paging.first());
}

QCoro::Task<> PointRecordsNotifier::loadMore()
{
    const std::optional<PageTicket> ticket = m_paging.next(m_state.records);
    if (!ticket)
        co_return;
    co_await _load(*ticket);
}

QCoro::Task<> PointRecordsNotifier::applyFilter(PointTypeFilter filter)
{
    // Filter and list change in one update, so the new filter is not published with the old list
    // still in place.
    _update([&](PointRecordsState &s) {
        s.filter = filter;
        s.records.restart();
    });
    co_await refresh();
}

QCoro::Task<> PointRecordsNotifier::setMember(std::optional<CanteenMember> member)
{
    _update([&](PointRecordsState &s) {
        // The parameter is empty of use after this move; the refresh below takes the member from
        // m_state.
        s.member = std::move(member);
        s.records.restart();
    });
    co_await refresh();
}

PointRecordsNotifier *pointRecordsProvider()
{
    return Registry::instance().get<PointRecordsNotifier>(
        QStringLiteral("pointRecordsProvider"), Registry::Scope::Session,
        [] { return new PointRecordsNotifier(canteenFeatureRepositoryProvider()); });
}
