/*
 * Turns the workbench's tables into coloured cards, category chips and count texts for QML. Each
 * stateChanged runs _sync, which compares what the pane draws from with its copy of last time; on
 * a difference it updates the cards, emits changed, and then emits chipsChanged if the chips
 * differ too. The count and rail texts are not stored: their getters read the notifier's state
 * when asked. In the other direction, refresh and filter launch tasks on the notifier's tables and
 * do not wait for them.
 */
#include "features/pos/panes/table_pane_model.h"

#include "core/async/launch.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"

namespace {

QColor rgb(QRgb value)
{
    // fromRgba takes the alpha from the top byte, so each constant needs its leading FF; 0x115E59
    // alone would be fully transparent.
    return QColor::fromRgba(value);
}

} // namespace

TableCardStyle TablePaneModel::cardStyle(const DiningTable &table, bool selected)
{
    TableCardStyle style;
    if (table.status == QLatin1String("using")) {
        style = {rgb(0xFF115E59), rgb(0xFF115E59), rgb(0xFFFFFFFF), 1, QStringLiteral("用餐中"), true};
    } else if (table.status == QLatin1String("checkout")) {
        style = {rgb(0xFFFEF3C7), rgb(0xFFD97706), rgb(0xFF92400E), 1, QStringLiteral("待清台")};
    } else if (table.status == QLatin1String("disable")) {
        style = {rgb(0xFFF8FAFB), rgb(0xFFE2E8F0), rgb(0xFF64748B), 1, QStringLiteral("停用")};
    } else {
        // Any status not named above, "enable" as well as an unknown one, is drawn as a free
        // table.
        const QString seats = table.seatText();
        style = {rgb(0xFFF0FDFA), rgb(0xFF0F766E), rgb(0xFF115E59), 1,
                 seats.isEmpty() ? QStringLiteral("空闲") : seats};
    }
    // Selection goes on last and touches only the border, so a selected table keeps the fill and
    // text colour of its status.
    if (selected) {
        style.border = rgb(0xFF14B8A6);
        style.borderWidth = 2;
    }
    return style;
}

QString TablePaneModel::railTextOf(const QList<DiningTable> &tables)
{
    qsizetype using_ = 0;
    for (const DiningTable &table : tables)
        if (table.status == QLatin1String("using"))
            ++using_;
    // Eight tables, three in use and one waiting to be cleared, give "桌台 3/8": the one in
    // "checkout" counts in the total only.
    return QStringLiteral("桌台 %1/%2").arg(using_).arg(tables.size());
}

QVariantList TablePaneModel::legend()
{
    QVariantList list;
    // The colours come from cardStyle, through a table that has nothing but a status, so the
    // legend follows the cards when a colour changes there.
    const auto entry = [&](const char *status, const QString &label) {
        DiningTable table;
        table.status = QLatin1String(status);
        const TableCardStyle style = cardStyle(table, false);
        list.append(QVariantMap{{QStringLiteral("label"), label},
                                {QStringLiteral("fill"), style.fill},
                                {QStringLiteral("border"), style.border}});
    };
    entry("enable", QStringLiteral("空闲"));
    entry("using", QStringLiteral("已开台"));
    entry("checkout", QStringLiteral("已结账待清台"));
    return list;
}

// ---- Cards --------------------------------------------------------------------------------------

TableCardsModel::TableCardsModel(QObject *parent)
    : KeyedListModel(parent)
    , m_cards(this, &TableCard::tableId,
              {{TableIdRole, "tableId", &TableCard::tableId},
               {NameRole, "name", &TableCard::name},
               {FillRole, "fillColor", [](const TableCard &card) { return card.style.fill; }},
               {BorderRole, "borderColor", [](const TableCard &card) { return card.style.border; }},
               {TextColorRole, "textColor", [](const TableCard &card) { return card.style.text; }},
               {BorderWidthRole, "borderWidth", [](const TableCard &card) { return card.style.borderWidth; }},
               {SecondLineRole, "secondLine", [](const TableCard &card) { return card.style.secondLine; }},
               {PeopleIconRole, "peopleIcon", [](const TableCard &card) { return card.style.peopleIcon; }},
               {SelectedRole, "selected", &TableCard::selected}})
{
}

void TableCardsModel::setTables(const QList<DiningTable> &tables, std::optional<qint64> selectedId)
{
    QList<TableCard> cards;
    cards.reserve(tables.size());
    for (const DiningTable &table : tables) {
        // The optional is tested before it is read: without a current table no card is selected.
        const bool selected = selectedId && *selectedId == table.id;
        cards.append({table.id, table.name, TablePaneModel::cardStyle(table, selected), selected});
    }
    m_cards.set(std::move(cards));
}

// ---- The pane -----------------------------------------------------------------------------------

TablePaneModel::TablePaneModel(QObject *parent)
    : TablePaneModel(posProvider(), parent)
{
}

TablePaneModel::TablePaneModel(PosNotifier *pos, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
{
    // Without a notifier nothing is connected and the getters fall back: empty count text, no
    // chips, no cards, a rail of 0/0.
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &TablePaneModel::_sync);
        connect(m_pos, &PosNotifier::busyShownChanged, this, &TablePaneModel::busyShownChanged);
    }
    // The signal reports later changes only, so the state already there is drawn here.
    _sync();
}

void TablePaneModel::_sync()
{
    if (!m_pos)
        return;
    const PosState &state = m_pos->state();
    const std::optional<qint64> currentTableId = state.order ? state.order->diningTableId : std::nullopt;
    // Handled before the comparison below because Drawn leaves busy out: when only busy flips,
    // pickupEnabledChanged goes out and the cards and chips stay untouched. m_busy serves to
    // notice the flip; pickupEnabled itself asks the notifier.
    if (state.busy != m_busy) {
        m_busy = state.busy;
        emit pickupEnabledChanged();
    }
    Drawn now{state.tables, state.tableCategories, state.tableCategoryId, currentTableId};
    // An empty m_drawn equals no value, so the first pass with a notifier goes on to draw even
    // when there are no tables.
    if (m_drawn == now)
        return;
    m_drawn = std::move(now);
    m_cards.setTables(state.tables, currentTableId);
    emit changed();
    // A table that only changed its status gets this far, but its chips compare equal and no
    // signal goes out.
    if (QVariantList chips = _chips(); chips != m_chips) {
        m_chips = std::move(chips);
        emit chipsChanged();
    }
}

QString TablePaneModel::countText() const
{
    return m_pos ? QString::number(m_pos->state().tables.size()) : QString();
}

QVariantList TablePaneModel::_chips() const
{
    QVariantList list;
    if (!m_pos)
        return list;
    const PosState &state = m_pos->state();
    list.append(QVariantMap{{QStringLiteral("id"), QVariant()},
                            {QStringLiteral("label"), QStringLiteral("全部")},
                            {QStringLiteral("selected"), !state.tableCategoryId.has_value()}});
    // An empty optional never equals an id, so 全部 and a category are not selected together: with
    // category 5 chosen, 全部 is false and the chip with id 5 is true.
    for (const DiningTableCategory &category : state.tableCategories)
        list.append(QVariantMap{{QStringLiteral("id"), category.id},
                                {QStringLiteral("label"), category.name},
                                {QStringLiteral("selected"), state.tableCategoryId == category.id}});
    return list;
}

bool TablePaneModel::empty() const
{
    return !m_pos || m_pos->state().tables.isEmpty();
}

bool TablePaneModel::busyShown() const
{
    return m_pos && m_pos->busyShown();
}

bool TablePaneModel::pickupEnabled() const
{
    return m_pos && !m_pos->busy();
}

QString TablePaneModel::railText() const
{
    return railTextOf(m_pos ? m_pos->state().tables : QList<DiningTable>{});
}

void TablePaneModel::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged();
}

void TablePaneModel::refresh()
{
    if (m_pos)
        launchTask(m_pos->tables().refreshTables(), QStringLiteral("table pane refresh"));
}

void TablePaneModel::filter(const QVariant &categoryId)
{
    if (!m_pos)
        return;
    // QML's undefined arrives as an invalid variant and its null as a valid one that is null. Both
    // mean no category; without the two tests toLongLong would turn them into category 0.
    const std::optional<qint64> id =
        categoryId.isValid() && !categoryId.isNull() ? std::optional<qint64>(categoryId.toLongLong()) : std::nullopt;
    launchTask(m_pos->tables().filterTablesByCategory(id), QStringLiteral("table category"));
}
