/*
 * Opens the table and order dialogs with a map of properties, turns their answers back into typed
 * values, and computes the texts the dialogs show. Answers arrive as an untyped QVariant, so each
 * opener checks type, range or membership first, and an unusable answer ends as none, just like a
 * dismissal. The models keep a few plain fields and derive their texts on each read; setters emit
 * the change signal so that QML bindings read again. Optional ids cross into QML as a variant that
 * is invalid when there is no id.
 */
#include "features/pos/dialogs/table_dialogs.h"

#include "core/utils/money.h"
#include "ui/dialog_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const QString kRemarkHint = QStringLiteral("如：微辣、不要葱、宝宝椅");
const QString kPeopleHint = QStringLiteral("请输入用餐人数");

// Shared by the three diners variants. The type test comes before value(), which would otherwise
// turn a foreign answer into a default TableOrderInput that looks like a real confirmation with 0
// people.
QCoro::Task<std::optional<TableOrderInput>> openTableOrderDialog(QVariantMap properties)
{
    const std::optional<QVariant> answer =
        co_await DialogService::instance()->open(QStringLiteral("TableOrderDialog"), properties);
    if (!answer || !answer->canConvert<TableOrderInput>())
        co_return std::nullopt;
    co_return answer->value<TableOrderInput>();
}

QVariant optionalId(std::optional<qint64> id)
{
    return id ? QVariant(*id) : QVariant();
}

// The reverse of optionalId. An invalid, null or non-numeric variant gives none, while 0 is kept
// as an id: the text "12" gives 12, "abc" gives none.
std::optional<qint64> idOf(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return value.isValid() && !value.isNull() && ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

QCoro::Task<std::optional<TableOrderInput>> showOpenTableDialog(DiningTable table)
{
    QVariantMap properties{{QStringLiteral("variant"), int(TableOrderDialogModel::OpenTable)},
                           {QStringLiteral("table"), QVariant::fromValue(table)}};
    co_return co_await openTableOrderDialog(properties);
}

QCoro::Task<std::optional<TableOrderInput>> showOrderInfoDialog(int peopleCount, QString remark)
{
    QVariantMap properties{{QStringLiteral("variant"), int(TableOrderDialogModel::EditInfo)},
                           {QStringLiteral("initialPeople"), peopleCount},
                           {QStringLiteral("initialRemark"), remark}};
    co_return co_await openTableOrderDialog(properties);
}

QCoro::Task<std::optional<TableOrderInput>> showPickupOrderDialog()
{
    QVariantMap properties{{QStringLiteral("variant"), int(TableOrderDialogModel::Pickup)}};
    co_return co_await openTableOrderDialog(properties);
}

QCoro::Task<std::optional<UsingTableChoice::Value>> showUsingTableDialog(std::optional<qint64> occupiedMinutes,
                                                                         DishOrder order, DiningTable table)
{
    QVariantMap properties{{QStringLiteral("occupiedMinutes"), optionalId(occupiedMinutes)},
                           {QStringLiteral("order"), QVariant::fromValue(order)},
                           {QStringLiteral("table"), QVariant::fromValue(table)}};
    const std::optional<QVariant> answer =
        co_await DialogService::instance()->open(QStringLiteral("UsingTableDialog"), properties);
    if (!answer)
        co_return std::nullopt;
    bool ok = false;
    const int value = answer->toInt(&ok);
    // The bounds rely on createNew being the first enumerator and cancel the last, with no gaps: 0
    // to 2 pass, 3 gives none. A value added outside these two would be rejected here. Choosing
    // cancel returns a value, unlike a dismissal.
    if (!ok || value < UsingTableChoice::createNew || value > UsingTableChoice::cancel)
        co_return std::nullopt;
    co_return UsingTableChoice::Value(value);
}

QCoro::Task<std::optional<DiningTable>> showSwitchTableDialog(std::optional<qint64> currentTableId,
                                                              QList<DiningTable> tables)
{
    QVariantList list;
    for (const DiningTable &table : tables)
        list.append(QVariant::fromValue(table));
    QVariantMap properties{{QStringLiteral("tables"), list},
                           {QStringLiteral("currentTableId"), optionalId(currentTableId)}};
    const std::optional<QVariant> answer =
        co_await DialogService::instance()->open(QStringLiteral("SwitchTableDialog"), properties);
    // A dismissed dialog and an answer that is no id are treated alike from here on.
    const std::optional<qint64> chosen = answer ? idOf(*answer) : std::nullopt;
    if (!chosen)
        co_return std::nullopt;
    // Only a table that was offered.
    for (const DiningTable &table : SwitchTableDialogModel::offer(tables, currentTableId))
        if (table.id == *chosen)
            co_return table;
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> showPickSubShopDialog(QList<SubShopOption> subShops)
{
    QVariantList list;
    for (const SubShopOption &option : subShops)
        list.append(QVariantMap{{QStringLiteral("id"), option.id}, {QStringLiteral("name"), option.name}});
    QVariantMap properties{{QStringLiteral("subShops"), list}};
    const std::optional<QVariant> answer =
        co_await DialogService::instance()->open(QStringLiteral("PickSubShopDialog"), properties);
    const std::optional<qint64> chosen = answer ? idOf(*answer) : std::nullopt;
    if (!chosen)
        co_return std::nullopt;
    // The id is returned only if it belongs to an option passed in, so callers can look it up in
    // their own list.
    for (const SubShopOption &option : subShops)
        if (option.id == *chosen)
            co_return option.id;
    co_return std::nullopt;
}

// ---- Diners dialog ------------------------------------------------------------------------------

TableOrderDialogModel::TableOrderDialogModel(QObject *parent)
    : QObject(parent)
{
}

// The people signal is needed too, because the starting count depends on the variant. A count
// already set with the step buttons survives the change, as m_people is not reset.
void TableOrderDialogModel::setVariant(Variant variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    emit configChanged();
    emit peopleChanged();
}

// A variant that holds no DiningTable leaves a default-constructed table. The table's minimum
// feeds the starting count, hence the second signal.
void TableOrderDialogModel::setTable(const QVariant &table)
{
    m_table = table.value<DiningTable>();
    emit configChanged();
    emit peopleChanged();
}

void TableOrderDialogModel::setInitialPeople(int people)
{
    m_initialPeople = people;
    emit configChanged();
    emit peopleChanged();
}

void TableOrderDialogModel::setInitialRemark(const QString &remark)
{
    m_initialRemark = remark;
    emit configChanged();
}

QString TableOrderDialogModel::title() const
{
    switch (m_variant) {
    case OpenTable: return QStringLiteral("开台「%1」").arg(m_table.name);
    case EditInfo: return QStringLiteral("修改用餐信息");
    // Pickup leaves the switch and shares the final return with any value outside the enumeration;
    // without a default label the compiler can still warn about a new variant that is not handled.
    case Pickup: break;
    }
    return QStringLiteral("外带 / 打包开单");
}

QString TableOrderDialogModel::confirmText() const
{
    switch (m_variant) {
    case OpenTable: return QStringLiteral("确认开台");
    case EditInfo: return QStringLiteral("保存");
    case Pickup: break;
    }
    return QStringLiteral("开单");
}

QString TableOrderDialogModel::peopleHint() const
{
    switch (m_variant) {
    case OpenTable: {
        // The seat text becomes a suggestion only when the table has one; otherwise the general
        // prompt is shown.
        const QString seats = m_table.seatText();
        return seats.isEmpty() ? kPeopleHint : QStringLiteral("建议 ") + seats;
    }
    case EditInfo: return kPeopleHint;
    case Pickup: break;
    }
    return QString();
}

QString TableOrderDialogModel::remarkHint() const
{
    return m_variant == Pickup ? QStringLiteral("如：打包带走、不要辣、米饭两份") : kRemarkHint;
}

// The count before any step button is used. A table with a minimum of 4 starts at 4, one with 0 or
// no minimum above it starts at 2. The edit variant takes the order's count as given, even 0.
int TableOrderDialogModel::_initialCount() const
{
    switch (m_variant) {
    case OpenTable: return m_table.minPeople > 0 ? int(m_table.minPeople) : 2;
    case EditInfo: return m_initialPeople;
    case Pickup: break;
    }
    return 0;
}

// Once m_people is set it wins over the configured start, so later changes to the table or the
// initial count no longer show.
int TableOrderDialogModel::people() const
{
    return m_people.value_or(_initialCount());
}

void TableOrderDialogModel::decrement()
{
    // Steps from the count shown, not from a stored zero: an untouched start of 4 becomes 3 and is
    // held in m_people from then on.
    m_people = std::max(1, people() - 1);
    emit peopleChanged();
}

void TableOrderDialogModel::increment()
{
    m_people = people() + 1;
    emit peopleChanged();
}

// Pickup gives 0 even if a step button has set m_people.
TableOrderInput TableOrderDialogModel::input(const QString &remark) const
{
    return TableOrderInput{m_variant == Pickup ? 0 : people(), remark.trimmed()};
}

// Wrapped as the exact type that openTableOrderDialog tests for; another type would be read as no
// answer.
QVariant TableOrderDialogModel::answer(const QString &remark) const
{
    return QVariant::fromValue(input(remark));
}

// ---- Table-in-use dialog ------------------------------------------------------------------------

QVariant UsingTableDialogModel::occupiedMinutesValue() const
{
    return optionalId(m_minutes);
}

// An undefined or unreadable value clears the minutes, which makes stale() false and selects the
// ordinary texts.
void UsingTableDialogModel::setOccupiedMinutesValue(const QVariant &minutes)
{
    setOccupiedMinutes(idOf(minutes));
}

void UsingTableDialogModel::setOccupiedMinutes(std::optional<qint64> minutes)
{
    m_minutes = minutes;
    emit changed();
}

void UsingTableDialogModel::setOrderValue(const QVariant &order)
{
    m_order = order.value<DishOrder>();
    emit changed();
}

void UsingTableDialogModel::setTableValue(const QVariant &table)
{
    m_table = table.value<DiningTable>();
    emit changed();
}

QString UsingTableDialogModel::title() const
{
    return m_table.name + QStringLiteral(" 使用中");
}

QString UsingTableDialogModel::lead() const
{
    // Reading *m_minutes is valid here because stale() is true only when a value is present, and
    // the other branch does not touch it.
    return stale() ? QStringLiteral("该桌台有一张 %1 分钟未动的订单：").arg(*m_minutes)
                   : QStringLiteral("该桌台已有进行中的订单：");
}

QString UsingTableDialogModel::staleNote() const
{
    return stale() ? QStringLiteral("超过 10 分钟没人操作，接着用或者另开一张都行") : QString();
}

QString UsingTableDialogModel::summary() const
{
    QString text = m_order.statusZh() + QStringLiteral(" · ¥") + Money::parse(m_order.totalFee).yuan();
    const qint64 quantity = m_order.dishQuantity();
    // The quantity part is left out at 0, so the summary then ends with the amount.
    if (quantity >= 1)
        text += QStringLiteral(" · %1 件").arg(quantity);
    return text;
}

QVariantList UsingTableDialogModel::lines() const
{
    QVariantList rows;
    // mid() copes with fewer than three items. Cancelled items are not skipped: they take up one
    // of the three rows and carry a flag for the dialog.
    for (const DishOrderItem &item : m_order.dishOrderItems.mid(0, 3)) {
        QString text = item.dishName;
        if (!item.specText().isEmpty())
            text += QStringLiteral("（") + item.specText() + QStringLiteral("）");
        text += QStringLiteral(" × %1").arg(item.quantity);
        rows.append(QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("cancelled"), item.isCancelled()}});
    }
    return rows;
}

QString UsingTableDialogModel::moreLine() const
{
    const auto count = m_order.dishOrderItems.size();
    // Counts all item entries, not the ones left over and not portions: with 5 entries, three rows
    // are listed and this line says 5.
    return count > 3 ? QStringLiteral("等 %1 项").arg(count) : QString();
}

QString UsingTableDialogModel::continueText() const
{
    return stale() ? QStringLiteral("继续这张单") : QStringLiteral("继续之前的单（加菜 / 退菜）");
}

QString UsingTableDialogModel::createText() const
{
    return stale() ? QStringLiteral("新建一张单") : QStringLiteral("创建新的单");
}

QString UsingTableDialogModel::createNote() const
{
    return stale() ? QStringLiteral("新建后两张单各自结算，原来那张不会自动作废")
                   : QStringLiteral("两单独立结算，注意别漏账");
}

// Copies the bare number, without the "#" that tradeNo() puts in front for display.
void UsingTableDialogModel::copyTradeNo() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_order.tradeNo);
}

// ---- Switch-table dialog ------------------------------------------------------------------------

QVariantList SwitchTableDialogModel::tablesValue() const
{
    QVariantList list;
    for (const DiningTable &table : m_tables)
        list.append(QVariant::fromValue(table));
    return list;
}

// Replaces the whole list and signals once at the end, so bindings do not read a half-filled list.
// An entry of another type becomes a default table.
void SwitchTableDialogModel::setTablesValue(const QVariantList &tables)
{
    m_tables.clear();
    for (const QVariant &table : tables)
        m_tables.append(table.value<DiningTable>());
    emit changed();
}

QVariant SwitchTableDialogModel::currentTableIdValue() const
{
    return optionalId(m_currentTableId);
}

// Undefined clears the id, and then offer() excludes no table on account of its id.
void SwitchTableDialogModel::setCurrentTableIdValue(const QVariant &id)
{
    m_currentTableId = idOf(id);
    emit changed();
}

// Static, so that showSwitchTableDialog can apply the same rule to the answer without having a
// model.
QList<DiningTable> SwitchTableDialogModel::offer(const QList<DiningTable> &tables, std::optional<qint64> currentTableId)
{
    QList<DiningTable> offered;
    for (const DiningTable &table : tables)
        if (table.status == QLatin1String("enable") && (!currentTableId || table.id != *currentTableId))
            offered.append(table);
    return offered;
}

QVariantList SwitchTableDialogModel::offeredValue() const
{
    QVariantList list;
    // Filtered anew on each read, so the tables and the current id may be set in either order.
    for (const DiningTable &table : offer(m_tables, m_currentTableId))
        list.append(QVariantMap{{QStringLiteral("id"), table.id}, {QStringLiteral("name"), table.name}});
    return list;
}
