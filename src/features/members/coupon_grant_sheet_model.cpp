/*
 * Lets the cashier pick one coupon template and a list of members, and sends the coupon to them in
 * a single call. Templates come from the workbench state through _syncRows(), while m_chosen and
 * m_members are held here as copies; changed() follows a change to either, so the labels and
 * canSubmit() are read again. choose() and pickMembers() may come in either order, and confirm()
 * acts once both are set and the workbench is not busy. A successful grant asks the sheet to
 * close.
 */
#include "features/members/coupon_grant_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "features/members/member_picker_model.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"

#include <QVariantMap>

CouponGrantSheetModel::CouponGrantSheetModel(PosNotifier *pos, QObject *parent)
    : KeyedListModel(parent)
    , m_pos(pos)
    , m_rows(this, [](const Row &row) { return row.tpl.id; },
             {{IdRole, "templateId", [](const Row &row) { return row.tpl.id; }},
              {TitleRole, "title", [](const Row &row) { return rowTitle(row.tpl); }},
              {SubtitleRole, "subtitle", [](const Row &row) { return rowSubtitle(row.tpl); }},
              {AvailableRole, "available", [](const Row &row) { return available(row.tpl); }},
              {ChosenRole, "chosen", &Row::chosen}})
{
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &CouponGrantSheetModel::_syncRows);
        // Templates the workbench already holds show at once, before opened() asks for a load.
        _syncRows();
    }
}

CouponGrantSheetModel::~CouponGrantSheetModel() = default;

bool CouponGrantSheetModel::available(const CouponTemplate &tpl)
{
    return tpl.enabled() && !tpl.soldOut();
}

QString CouponGrantSheetModel::rowTitle(const CouponTemplate &tpl)
{
    return tpl.name.isEmpty() ? QStringLiteral("优惠券") : tpl.name;
}

QString CouponGrantSheetModel::rowSubtitle(const CouponTemplate &tpl)
{
    QString text = tpl.summary() + QStringLiteral(" · ") + tpl.qtyText();
    if (tpl.validDays >= 1)
        text += QStringLiteral(" · 领后 %1 天有效").arg(tpl.validDays);
    if (!available(tpl))
        text += tpl.soldOut() ? QStringLiteral(" · 已发完") : QStringLiteral(" · 已停用");
    return text;
}

QString CouponGrantSheetModel::chipText(const CanteenMember &member)
{
    return member.phone.isEmpty() ? member.displayName : member.displayName + u' ' + member.phone;
}

QString CouponGrantSheetModel::trailingText() const
{
    return m_chosen ? m_chosen->summary() : QStringLiteral("请选择券");
}

QString CouponGrantSheetModel::confirmText() const
{
    if (m_chosen && !m_members.isEmpty())
        return QStringLiteral("发放给 %1 人").arg(m_members.size());
    return QStringLiteral("请选券与会员");
}

bool CouponGrantSheetModel::busy() const
{
    return m_pos && m_pos->busy();
}

bool CouponGrantSheetModel::canSubmit() const
{
    return m_chosen && !m_members.isEmpty() && !busy();
}

bool CouponGrantSheetModel::loading() const
{
    return m_pos && m_pos->state().loadingCouponTemplates;
}

QVariantList CouponGrantSheetModel::memberChips() const
{
    QVariantList chips;
    for (const CanteenMember &member : m_members)
        chips.append(QVariantMap{{QStringLiteral("memberId"), member.id}, {QStringLiteral("text"), chipText(member)}});
    return chips;
}

void CouponGrantSheetModel::_syncRows()
{
    QList<Row> rows;
    // m_chosen is matched by id, so the mark survives a reload that brings the same template as a
    // new object.
    if (m_pos)
        for (const CouponTemplate &tpl : m_pos->state().couponTemplates)
            rows.append({tpl, m_chosen && m_chosen->id == tpl.id});
    m_rows.set(std::move(rows));
    emit changed();
}

void CouponGrantSheetModel::opened()
{
    if (m_pos)
        launchTask(m_pos->members().loadCouponTemplates(), QStringLiteral("coupon templates"));
}

void CouponGrantSheetModel::choose(int row)
{
    // The range test must stay ahead of at(); available() is asked here too, so that a tap on an
    // unavailable row changes nothing.
    if (row < 0 || row >= m_rows.size() || !available(m_rows.at(row).tpl))
        return;
    m_chosen = m_rows.at(row).tpl;
    // Choosing changes no workbench state, so the rows are rebuilt by hand to move the mark and
    // emit changed().
    _syncRows();
}

void CouponGrantSheetModel::setMembers(QList<CanteenMember> members)
{
    m_members = std::move(members);
    emit changed();
}

void CouponGrantSheetModel::removeMember(qint64 memberId)
{
    if (busy())
        return;
    m_members.removeIf([memberId](const CanteenMember &m) { return m.id == memberId; });
    emit changed();
}

void CouponGrantSheetModel::pickMembers()
{
    if (!busy())
        launchTask(runPickMembers(), QStringLiteral("coupon grant members"));
}

QCoro::Task<> CouponGrantSheetModel::runPickMembers()
{
    const Guard run(this);
    const QList<CanteenMember> before = m_members;
    const std::optional<std::optional<QList<CanteenMember>>> picked =
        co_await run(showMemberMultiPicker(m_pos, before));
    // The outer optional is empty when this sheet went away, the inner one when the picker gave no
    // list; an empty list is a real answer and clears the members.
    if (!picked || !*picked)
        co_return;
    // The picked list replaces the old one: members 5 and 7 before, then 7 and 9 picked, leaves 7
    // and 9.
    setMembers(**picked);
}

void CouponGrantSheetModel::confirm()
{
    launchTask(runSubmit(), QStringLiteral("coupon grant"));
}

QCoro::Task<> CouponGrantSheetModel::runSubmit()
{
    const Guard run(this);
    PosNotifier *const pos = m_pos;
    // canSubmit() can hold without a workbench, as busy() is then false, so pos is tested as well.
    // It also guarantees a chosen template for the dereference below.
    if (!canSubmit() || !pos)
        co_return;
    const qint64 templateId = m_chosen->id;
    QList<qint64> ids;
    for (const CanteenMember &member : m_members)
        ids.append(member.id);
    const std::optional<std::optional<QString>> text = co_await run(pos->members().batchSendCoupon(templateId, ids));
    // Without a text the sheet stays open with its template and members still chosen.
    if (text && *text)
        emit closeRequested();
}

QCoro::Task<std::optional<bool>> showCouponGrantSheet(PosNotifier *pos)
{
    auto *model = new CouponGrantSheetModel(pos);
    const std::optional<bool> granted = co_await DialogService::instance()->openSheet<bool>(model);
    co_return granted;
}
