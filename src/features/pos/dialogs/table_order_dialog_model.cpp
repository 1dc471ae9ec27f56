/*
 * Runs the diners dialog for opening a table, editing an order's details or starting a takeaway
 * order. Each opener creates a model, sets its variant and starting values, and then hands it to
 * the dialog service, whose typed answer is passed on unchanged. The shown count comes from the
 * variant until digits or step buttons set m_people, which then takes precedence. m_typed holds
 * just the digits of the number being typed, apart from the count itself.
 */
#include "features/pos/dialogs/table_order_dialog_model.h"

#include "ui/dialog_service.h"

namespace {

const QString kRemarkHint = QStringLiteral("如：微辣、不要葱、宝宝椅");
const QString kPeopleHint = QStringLiteral("请输入用餐人数");

QCoro::Task<std::optional<TableOrderInput>> openTableOrderDialog(TableOrderDialogModel *model)
{
    co_return co_await DialogService::instance()->openSheet<TableOrderInput>(model);
}

} // namespace

QCoro::Task<std::optional<TableOrderInput>> showOpenTableDialog(DiningTable table)
{
    auto *model = new TableOrderDialogModel;
    model->setVariant(TableOrderDialogModel::OpenTable);
    model->setTable(table);
    co_return co_await openTableOrderDialog(model);
}

QCoro::Task<std::optional<TableOrderInput>> showOrderInfoDialog(int peopleCount, QString remark)
{
    auto *model = new TableOrderDialogModel;
    model->setVariant(TableOrderDialogModel::EditInfo);
    model->setInitialPeople(peopleCount);
    model->setInitialRemark(remark);
    co_return co_await openTableOrderDialog(model);
}

QCoro::Task<std::optional<TableOrderInput>> showPickupOrderDialog()
{
    auto *model = new TableOrderDialogModel;
    model->setVariant(TableOrderDialogModel::Pickup);
    co_return co_await openTableOrderDialog(model);
}

TableOrderDialogModel::TableOrderDialogModel(QObject *parent)
    : QObject(parent)
{
}

// Switching the variant also changes the starting count, so both signals go out; a count already
// entered is kept.
void TableOrderDialogModel::setVariant(Variant variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    emit configChanged();
    emit peopleChanged();
}

void TableOrderDialogModel::setTable(const DiningTable &table)
{
    m_table = table;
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

// An opened table starts at its minimum when that is above 0, otherwise at 2; takeaway has no
// count and gives 0.
int TableOrderDialogModel::_initialCount() const
{
    switch (m_variant) {
    case OpenTable: return m_table.minPeople > 0 ? int(m_table.minPeople) : 2;
    case EditInfo: return m_initialPeople;
    case Pickup: break;
    }
    return 0;
}

int TableOrderDialogModel::people() const
{
    return m_people.value_or(_initialCount());
}

void TableOrderDialogModel::typeDigit(int digit)
{
    if (digit < 0 || digit > 9 || m_variant == Pickup)
        return;
    // Two digits at most, so typing gives 1 to 99. Typing 1, 2, 5 shows 1, then 12, then 5, as the
    // third digit begins a new number.
    QString typed = m_typed.size() < 2 ? m_typed + QString::number(digit) : QString::number(digit);
    const int count = typed.toInt();
    // Reached by a 0 that begins a number. The shown count stays as it was and the next digit
    // starts afresh: after 12, a 0 leaves 12 and a following 3 gives 3.
    if (count < 1) {
        m_typed.clear();
        return;
    }
    m_typed = typed;
    m_people = count;
    emit peopleChanged();
}

void TableOrderDialogModel::decrement()
{
    // Ends the typed number, so a later digit replaces the count instead of being appended to
    // digits that no longer match it.
    m_typed.clear();
    m_people = std::max(1, people() - 1);
    emit peopleChanged();
}

void TableOrderDialogModel::increment()
{
    // Without this, typing 1, stepping up to 2 and typing 5 would give 15 instead of 5.
    m_typed.clear();
    m_people = people() + 1;
    emit peopleChanged();
}

TableOrderInput TableOrderDialogModel::input(const QString &remark) const
{
    // Takeaway reports 0 whatever m_people holds, since the step methods do not check the variant.
    return TableOrderInput{m_variant == Pickup ? 0 : people(), remark.trimmed()};
}

QVariant TableOrderDialogModel::answer(const QString &remark) const
{
    return QVariant::fromValue(input(remark));
}
