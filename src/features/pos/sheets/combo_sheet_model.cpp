/*
 * Presents one set-meal draft as the texts, chips and flags the sheet binds to, and passes taps
 * back into that draft. setDish starts a draft at its defaults, toggle changes its picks, and the
 * getters work their values out from it on each read, so nothing is cached here. Before setDish
 * there is no draft and nothing can be confirmed. dishChanged announces what depends on the dish
 * alone, picksChanged what moves with the picks. showDishComboSheet ties the steps into one
 * awaitable call.
 */
#include "features/pos/sheets/combo_sheet_model.h"

#include "core/utils/money.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QVariantMap>

namespace {

// The name comes first, then the count from 2 up, then the surcharge if above zero: a quantity of
// 2 adds " ×2", a quantity of 1 adds nothing.
QString chipText(const DishComboItem &item)
{
    QString text = item.name;
    if (item.quantity >= 2)
        text += QStringLiteral(" ×%1").arg(item.quantity);
    if (item.extraPrice > 0)
        text += QStringLiteral(" +") + Money::markedText(item.extraPrice);
    return text;
}

// groups() and pickedKeys() must build the same key, or a picked chip would not be found among the
// drawn ones. Group 3 and dish 12 give "combo-option-3-12"; the group id keeps a dish offered in
// two groups apart.
QString chipKey(const DishComboGroup &group, const DishComboItem &item)
{
    return QStringLiteral("combo-option-%1-%2").arg(group.id).arg(item.dishId);
}

} // namespace

QVariant ComboSheetModel::dishValue() const
{
    return m_draft ? QVariant::fromValue(m_draft->dish()) : QVariant();
}

void ComboSheetModel::setDish(const Dish &dish)
{
    m_draft.emplace(dish);
    m_draft->resetToDefaults();
    // Both signals go out after the defaults are in, so a handler that reads back at once sees the
    // finished draft.
    emit dishChanged();
    emit picksChanged();
}

QString ComboSheetModel::name() const
{
    return m_draft ? m_draft->dish().name : QString();
}

QString ComboSheetModel::priceText() const
{
    return m_draft ? Money::markedText(m_draft->totalPrice()) : QString();
}

bool ComboSheetModel::showOriginal() const
{
    return m_draft && m_draft->showOriginal();
}

QString ComboSheetModel::originalText() const
{
    // showOriginal() is false without a draft, so it also guards the dereference here; savedText()
    // relies on the same.
    return showOriginal() ? QStringLiteral("单点 ") + Money::markedText(m_draft->dish().comboOriginalPrice) : QString();
}

QString ComboSheetModel::savedText() const
{
    return showOriginal() ? QStringLiteral("立省 ") + Money::markedText(m_draft->savedAmount()) : QString();
}

QVariantList ComboSheetModel::groups() const
{
    QVariantList list;
    if (!m_draft)
        return list;
    // The picks are left out of this list: a tap changes pickedKeys() and the chips need no
    // rebuilding.
    for (const DishComboGroup &group : m_draft->dish().comboGroups) {
        QVariantList items;
        for (const DishComboItem &item : group.comboItems) {
            const QString key = chipKey(group, item);
            items.append(QVariantMap{
                {QStringLiteral("id"), item.dishId},
                {QStringLiteral("key"), key},
                {QStringLiteral("objectName"), key},
                {QStringLiteral("text"), chipText(item)},
                {QStringLiteral("note"), item.available ? QString() : QStringLiteral("售罄")},
                {QStringLiteral("enabled"), item.available},
            });
        }
        list.append(QVariantMap{{QStringLiteral("id"), group.id},
                                {QStringLiteral("name"), group.name},
                                {QStringLiteral("tag"), group.tagLabel()},
                                {QStringLiteral("options"), items}});
    }
    return list;
}

QStringList ComboSheetModel::pickedKeys() const
{
    QStringList keys;
    if (!m_draft)
        return keys;
    for (const DishComboGroup &group : m_draft->dish().comboGroups)
        for (const DishComboItem &item : group.comboItems)
            if (m_draft->isPicked(group, item))
                keys.append(chipKey(group, item));
    return keys;
}

QString ComboSheetModel::totalText() const
{
    return m_draft ? Money::markedText(m_draft->totalPrice()) : QString();
}

QString ComboSheetModel::extraText() const
{
    if (!m_draft || !(m_draft->extraFee() > 0))
        return QString();
    return QStringLiteral("含加价 ") + Money::markedText(m_draft->extraFee());
}

QString ComboSheetModel::hint() const
{
    return m_draft ? m_draft->hint() : QString();
}

bool ComboSheetModel::canConfirm() const
{
    return m_draft && m_draft->satisfied();
}

QString ComboSheetModel::confirmText() const
{
    return canConfirm() ? QStringLiteral("加入点单") : QStringLiteral("请先完成必选项");
}

QList<ComboSelection> ComboSheetModel::selections() const
{
    return m_draft ? m_draft->selections() : QList<ComboSelection>();
}

// The ids are looked up in the draft's own dish, so a stale or sold-out id falls through both
// loops without a signal.
void ComboSheetModel::toggle(qint64 groupId, qint64 dishId)
{
    if (!m_draft)
        return;
    for (const DishComboGroup &group : m_draft->dish().comboGroups) {
        if (group.id != groupId)
            continue;
        for (const DishComboItem &item : group.comboItems) {
            if (item.dishId != dishId || !item.available)
                continue;
            m_draft->toggle(group, item);
            emit picksChanged();
            return;
        }
    }
}

void ComboSheetModel::confirm(DialogRequest *request) const
{
    // Checks the rule again instead of relying on the button being disabled, since QML can call
    // this at any time.
    if (request && canConfirm())
        request->finish(QVariant::fromValue(selections()));
}

QCoro::Task<std::optional<QList<ComboSelection>>> showDishComboSheet(Dish dish)
{
    auto *model = new ComboSheetModel;
    // The draft is filled before the sheet opens, so its first read already finds the default
    // picks.
    model->setDish(dish);
    co_return co_await DialogService::instance()->openSheet<QList<ComboSelection>>(model);
}
