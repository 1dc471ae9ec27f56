/*
 * Feeds the single and the multi member picker. Typed text starts a timer, the timer sends a
 * search through the notifier, and the notifier's state change rebuilds the rows. The selection is
 * held here as whole members, apart from the search results, and a row's tick is worked out from
 * it at each rebuild. The two coroutines at the end build the model, hand it to the dialog service
 * and turn the dialog's answer into an optional.
 */
#include "features/members/member_picker_model.h"

#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"

#include <QVariantList>

// m_pause is made from m_clock, so the clock has to be settled first; the fields are declared in
// that order in the header and must stay so.
MemberPickerModel::MemberPickerModel(PosNotifier *pos, bool multi, QList<CanteenMember> preselected, Clock *clock,
                                     QObject *parent)
    : KeyedListModel(parent)
    , m_pos(pos)
    , m_multi(multi)
    , m_clock(clock ? clock : appClock())
    , m_pause(m_clock->createTimer(this))
    , m_rows(this, [](const Row &row) { return row.member.id; },
             {{IdRole, "memberId", [](const Row &row) { return row.member.id; }},
              {TitleRole, "title", [](const Row &row) { return row.member.displayName; }},
              {SubtitleRole, "subtitle", [](const Row &row) { return subtitleOf(row.member); }},
              {AvatarRole, "avatar", [](const Row &row) { return avatarOf(row.member); }},
              {HasLevelRole, "hasLevel", [](const Row &row) { return row.member.hasLevel(); }},
              {CheckedRole, "ticked", &Row::checked},
              {SpokenRole, "spoken", [multi](const Row &row) { return spokenOf(row.member, multi); }}})
{
    m_pause->setSingleShot(true);
    connect(m_pause, &ClockTimer::timeout, this, &MemberPickerModel::tick);
    // A member listed twice in the preselection counts once, where it first stands.
    for (const CanteenMember &member : preselected)
        if (!_isSelected(member.id))
            m_selected.append(member);
    // The selection has to be complete before this first sync, because the ticks are read from it.
    // The sync shows the members the state already holds, before opened() asks for new ones.
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &MemberPickerModel::_syncRows);
        _syncRows();
    }
}

MemberPickerModel::~MemberPickerModel() = default;

QString MemberPickerModel::subtitleOf(const CanteenMember &member)
{
    if (member.phone.isEmpty())
        return member.discountText();
    return member.phone + QStringLiteral(" · ") + member.discountText();
}

QString MemberPickerModel::spokenOf(const CanteenMember &member, bool multi)
{
    const QString shown = member.displayName + u' ' + subtitleOf(member);
    // The single picker's rows also show the avatar's letter first and "未开卡" at the end.
    if (multi)
        return shown;
    // A member "Lee" without a level is read as "L Lee", then the subtitle, then "未开卡"; with a
    // level the last part falls away.
    return avatarOf(member) + u' ' + shown + (member.hasLevel() ? QString() : QStringLiteral(" 未开卡"));
}

QString MemberPickerModel::avatarOf(const CanteenMember &member)
{
    return member.displayName.isEmpty() ? QStringLiteral("?") : member.displayName.left(1);
}

QString MemberPickerModel::title() const
{
    return m_multi ? QStringLiteral("选择会员") : QStringLiteral("挂会员");
}

void MemberPickerModel::setText(const QString &text)
{
    // Setting the same text again leaves a running pause alone and starts no new search.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    // With keystrokes at 0 ms and 200 ms the first pause is dropped, and one search goes out at
    // 520 ms.
    m_pause->stop();
    m_pause->start(std::chrono::milliseconds(kPauseMs));
}

bool MemberPickerModel::searching() const
{
    return m_pos && m_pos->state().searchingMembers;
}

bool MemberPickerModel::pausing() const
{
    return m_pause->isActive();
}

QString MemberPickerModel::selectedText() const
{
    return QStringLiteral("已选 %1 人").arg(m_selected.size());
}

QString MemberPickerModel::confirmText() const
{
    return m_selected.isEmpty() ? QStringLiteral("请选择会员") : QStringLiteral("确认 %1 人").arg(m_selected.size());
}

void MemberPickerModel::opened()
{
    _search(QString());
}

void MemberPickerModel::tick()
{
    // searchNow() gets here while the pause is still running; without the stop the timer would
    // fire later and send the same search a second time.
    m_pause->stop();
    _search(m_text);
}

void MemberPickerModel::searchNow()
{
    if (pausing())
        tick();
}

void MemberPickerModel::_search(const QString &text)
{
    // Nothing waits for the task here: the results and the searching flag arrive through
    // stateChanged.
    if (m_pos)
        launchTask(m_pos->members().searchMembers(text), QStringLiteral("member search"));
}

QVariant MemberPickerModel::choose(int row)
{
    // The list may have been rebuilt shorter since the row was drawn. An invalid QVariant goes
    // back then, and m_chosen keeps its value.
    if (row < 0 || row >= m_rows.size())
        return {};
    m_chosen = m_rows.at(row).member;
    return QVariant::fromValue(*m_chosen);
}

QVariant MemberPickerModel::answer() const
{
    return QVariant::fromValue(m_selected);
}

void MemberPickerModel::toggle(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const CanteenMember member = m_rows.at(row).member;
    bool removed = false;
    for (qsizetype i = 0; i < m_selected.size(); ++i) {
        // Compared by id, since the selected copy may stem from an earlier search and differ in
        // its other fields. Ids are unique in the selection, so the first match is the only one.
        if (m_selected.at(i).id == member.id) {
            m_selected.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed)
        m_selected.append(member);
    // A tick changes nothing in the notifier, so no stateChanged will come: the rows are rebuilt
    // here, and changed() refreshes the count and the confirm button.
    _syncRows();
}

void MemberPickerModel::close()
{
    m_pause->stop();
}

bool MemberPickerModel::_isSelected(qint64 id) const
{
    for (const CanteenMember &member : m_selected)
        if (member.id == id)
            return true;
    return false;
}

void MemberPickerModel::_syncRows()
{
    QList<Row> rows;
    if (m_pos)
        for (const CanteenMember &member : m_pos->state().members)
            rows.append({member, _isSelected(member.id)});
    // The rows go in before changed() is emitted, because empty() reads them. Without a notifier
    // the list becomes empty.
    m_rows.set(std::move(rows));
    emit changed();
}

QCoro::Task<std::optional<CanteenMember>> showMemberPicker(PosNotifier *pos)
{
    auto *model = new MemberPickerModel(pos, false);
    const QString type = QStringLiteral("MemberPickerDialog");
    const std::optional<CanteenMember> picked =
        co_await DialogService::instance()->openSheet<CanteenMember>(type, model);
    co_return picked;
}

QCoro::Task<std::optional<QList<CanteenMember>>> showMemberMultiPicker(PosNotifier *pos,
                                                                       QList<CanteenMember> preselected)
{
    auto *model = new MemberPickerModel(pos, true, preselected);
    const QString type = QStringLiteral("MemberMultiPickerDialog");
    // The dialog's answer comes back from QML as a list of members (a test's as QList<CanteenMember>).
    const std::optional<QVariantList> answer = co_await DialogService::instance()->openSheet<QVariantList>(type, model);
    if (!answer)
        co_return std::nullopt;
    QList<CanteenMember> picked;
    // An entry of another type is skipped, since value() could turn it into a default-made member.
    for (const QVariant &entry : *answer)
        if (entry.metaType() == QMetaType::fromType<CanteenMember>())
            picked.append(entry.value<CanteenMember>());
    // The picker never answers with nobody.
    if (picked.isEmpty())
        co_return std::nullopt;
    co_return picked;
}
