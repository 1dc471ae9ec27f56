/*
 * Holds one chosen value per option group of a dish and derives the chips, the subtotal and the
 * result from those choices. setDish fills m_groups and gives each group its first selectable
 * value; choose swaps a value within its group, so no group is ever left without a choice.
 * m_groups fixes the order, while m_choice is looked up by group id. showDishSpecSheet fills the
 * model, opens the sheet and waits for the ids that confirm hands over.
 */
#include "features/pos/sheets/spec_sheet_model.h"

#include "core/utils/money.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QVariantMap>

void SpecSheetModel::setDish(const Dish &dish)
{
    m_dish = dish;
    m_groups = dish.specGroups();
    m_choice.clear();
    // first() needs a non-empty list, so each group that specGroups() returns must have at least
    // one selectable value.
    for (const DishAttribute &group : m_groups)
        m_choice.insert(group.id, group.selectableValues().first());
    emit dishChanged();
    emit choiceChanged();
}

QString SpecSheetModel::priceText() const
{
    return Money::markedText(m_dish.salesPrice);
}

QVariantList SpecSheetModel::groups() const
{
    QVariantList list;
    for (const DishAttribute &group : m_groups) {
        QVariantList values;
        for (const DishAttributeValue &value : group.selectableValues()) {
            QString text = value.name;
            if (value.price > 0)
                text += QStringLiteral(" ¥") + Money::text(value.price);
            // selectedKeys() builds the same "group-value" key, for example "4-9" for value 9 of
            // group 4; change the two together. The object name carries a prefix that the key does
            // not.
            const QString key = QStringLiteral("%1-%2").arg(group.id).arg(value.id);
            values.append(QVariantMap{{QStringLiteral("id"), value.id},
                                      {QStringLiteral("key"), key},
                                      {QStringLiteral("objectName"), QStringLiteral("spec-option-") + key},
                                      {QStringLiteral("text"), text},
                                      {QStringLiteral("note"), QString()},
                                      {QStringLiteral("enabled"), true}});
        }
        list.append(QVariantMap{{QStringLiteral("id"), group.id},
                                {QStringLiteral("name"), group.name},
                                {QStringLiteral("tag"), QString()},
                                {QStringLiteral("options"), values}});
    }
    return list;
}

QStringList SpecSheetModel::selectedKeys() const
{
    QStringList keys;
    for (const DishAttribute &group : m_groups)
        keys.append(QStringLiteral("%1-%2").arg(group.id).arg(m_choice.value(group.id).id));
    return keys;
}

QList<DishAttributeValue> SpecSheetModel::chosen() const
{
    QList<DishAttributeValue> values;
    // Walks m_groups and not the hash, because a QHash has no fixed order and the result must
    // follow the group order.
    for (const DishAttribute &group : m_groups)
        values.append(m_choice.value(group.id));
    return values;
}

QList<qint64> SpecSheetModel::chosenIds() const
{
    QList<qint64> ids;
    for (const DishAttributeValue &value : chosen())
        ids.append(value.id);
    return ids;
}

double SpecSheetModel::subtotal() const
{
    return m_dish.priceOf(chosen());
}

QString SpecSheetModel::subtotalText() const
{
    return QStringLiteral("小计 ¥") + Money::text(subtotal());
}

void SpecSheetModel::choose(qint64 groupId, qint64 valueId)
{
    for (const DishAttribute &group : m_groups) {
        if (group.id != groupId)
            continue;
        for (const DishAttributeValue &value : group.selectableValues()) {
            // Tapping the value already chosen ends without a signal, as does an id the group does
            // not offer.
            if (value.id != valueId || m_choice.value(groupId) == value)
                continue;
            m_choice.insert(groupId, value);
            emit choiceChanged();
            return;
        }
    }
}

// Needs no completeness check, as setDish has chosen for each group. A dish without groups
// finishes with an empty list, which still differs from the none of a cancelled sheet.
void SpecSheetModel::confirm(DialogRequest *request) const
{
    if (request)
        request->finish(QVariant::fromValue(chosenIds()));
}

QCoro::Task<std::optional<QList<qint64>>> showDishSpecSheet(Dish dish)
{
    auto *model = new SpecSheetModel;
    model->setDish(dish);
    co_return co_await DialogService::instance()->openSheet<QList<qint64>>(model);
}
