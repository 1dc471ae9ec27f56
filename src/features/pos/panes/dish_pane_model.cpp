#include "features/pos/panes/dish_pane_model.h"

#include "core/async/launch.h"
#include "core/permission/permissions.h"
#include "core/permission/profile_source.h"
#include "core/utils/money.h"
#include "state/pos_notifier.h"
#include "ui/confirm_dialog.h"
#include "ui/snack_bar_service.h"

namespace {

// A header this close to the top of the list (or closer) counts as reached.
constexpr double kReachedWithin = 8.0;

QString price(double amount)
{
    return QStringLiteral("¥") + Money::parse(amount).yuan();
}

} // namespace

QVariantMap DishCard::toMap() const
{
    QVariantList tagList;
    for (const auto &[text, accent] : tags)
        tagList.append(QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("accent"), accent}});
    return QVariantMap{{QStringLiteral("dishId"), dishId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("enabled"), enabled},
                       {QStringLiteral("tags"), tagList},
                       {QStringLiteral("originalPrice"), originalPrice},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("priceSuffix"), priceSuffix}};
}

// ---- Rules --------------------------------------------------------------------------------------

std::optional<QString> DishPaneModel::addBlockReason(const PosState &state, const std::optional<AdminSession> &profile)
{
    if (const std::optional<QString> reason = state.addDishBlockedReason())
        return reason;
    const QString addLine = QStringLiteral("dish_order_item.create");
    if (!adminCan(profile, addLine))
        return permissionLockReason(addLine);
    const QString createOrder = QStringLiteral("dish_order.create");
    if (!state.order && !adminCan(profile, createOrder))
        return permissionLockReason(createOrder);
    return std::nullopt;
}

DishCard DishPaneModel::card(const Dish &dish, const std::optional<QString> &blockReason, bool busy)
{
    DishCard card;
    card.dishId = dish.id;
    card.name = dish.name;
    const bool sellable = !dish.isCombo() || dish.comboSellable;
    card.enabled = !blockReason && !busy && !dish.soldOut && sellable;
    if (!card.enabled && !dish.soldOut && !busy) {
        if (!dish.orderable())
            card.refusal = dish.comboUnsellableReason.value_or(QStringLiteral("这份套餐暂不可售"));
        else
            card.refusal = blockReason;
    }
    if (dish.soldOut)
        card.tags.append({QStringLiteral("沽清"), false});
    if (dish.isCombo())
        card.tags.append({QStringLiteral("套餐"), true});
    if (!dish.specGroups().isEmpty())
        card.tags.append({QStringLiteral("选规格"), true});
    if (dish.isCombo() && dish.comboOriginalPrice > dish.salesPrice)
        card.originalPrice = price(dish.comboOriginalPrice);
    card.price = price(dish.salesPrice);
    if (dish.isCombo() && dish.comboHasExtraPrice())
        card.priceSuffix = QStringLiteral("起");
    return card;
}

int DishPaneModel::chooseHighlightTarget(double p, double m, const QList<std::optional<double>> &headerTops)
{
    if (headerTops.isEmpty())
        return -1;
    if (p <= kReachedWithin)
        return 0;
    if (m > 0 && p >= m - 1)
        return int(headerTops.size()) - 1;
    int target = 0;
    for (qsizetype i = 0; i < headerTops.size(); ++i) {
        if (!headerTops.at(i))
            continue;
        if (*headerTops.at(i) <= kReachedWithin)
            target = int(i);
        else
            break;
    }
    return target;
}

// ---- Groups -------------------------------------------------------------------------------------

DishGroupsModel::DishGroupsModel(QObject *parent)
    : KeyedListModel(parent)
    , m_groups(this, &Group::categoryId,
               {{CategoryIdRole, "categoryId", &Group::categoryId,
                 [](const std::optional<qint64> &id) { return id ? QVariant(*id) : QVariant(); }},
                {NameRole, "name", &Group::name},
                {CountRole, "count", [](const Group &group) { return int(group.cards.size()); }},
                {CardsRole, "cards", &Group::cards, [](const QList<DishCard> &cards) {
                     QVariantList list;
                     list.reserve(cards.size());
                     for (const DishCard &card : cards)
                         list.append(card.toMap());
                     return list;
                 }}})
{
}

void DishGroupsModel::setGroups(QList<Group> groups)
{
    m_groups.set(std::move(groups));
}

// ---- The pane -----------------------------------------------------------------------------------

DishPaneModel::DishPaneModel(QObject *parent)
    : DishPaneModel(posProvider(), currentProfileSource(), SnackBarService::instance(), parent)
{
}

DishPaneModel::DishPaneModel(PosNotifier *pos, ProfileSource *profile, SnackBarService *snackBar, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_profile(profile)
    , m_snackBar(snackBar)
{
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &DishPaneModel::_sync);
        m_wasBooting = m_pos->booting();
    }
    if (m_profile)
        connect(m_profile, &ProfileSource::profileChanged, this, &DishPaneModel::_sync);
    _sync();
}

void DishPaneModel::_sync()
{
    if (!m_pos)
        return;
    const PosState &state = m_pos->state();
    const std::optional<AdminSession> admin = m_profile ? m_profile->profile() : std::nullopt;
    const std::optional<QString> block = addBlockReason(state, admin);
    Drawn now{state.dishes, state.dishCategories, state.dishKeyword, state.dishCategoryId, state.busy, state.booting,
              block};
    if (m_drawn == now)
        return;
    m_drawn = std::move(now);
    QList<DishGroupsModel::Group> groups;
    for (const DishGroup &group : state.dishGroups()) {
        DishGroupsModel::Group row{group.categoryId, group.name, {}};
        row.cards.reserve(group.dishes.size());
        for (const Dish &dish : group.dishes)
            row.cards.append(card(dish, block, state.busy));
        groups.append(std::move(row));
    }
    m_groups.setGroups(std::move(groups));
    const bool reloaded = m_wasBooting && !state.booting;
    m_wasBooting = state.booting;
    emit changed();
    if (QVariantList chips = _chips(); chips != m_chips) {
        m_chips = std::move(chips);
        emit chipsChanged();
    }
    if (reloaded)
        emit fieldTextReset(state.dishKeyword);
}

QString DishPaneModel::countText() const
{
    return QStringLiteral("%1 个菜品").arg(m_pos ? m_pos->state().visibleDishes().size() : 0);
}

QVariantList DishPaneModel::_chips() const
{
    QVariantList list;
    if (!m_pos)
        return list;
    const std::optional<qint64> selected = m_pos->state().dishCategoryId;
    for (const DishGroupsModel::Group &group : m_groups.groups()) {
        if (!group.categoryId)
            continue;
        list.append(QVariantMap{{QStringLiteral("id"), *group.categoryId},
                                {QStringLiteral("label"), group.name},
                                {QStringLiteral("selected"), selected == group.categoryId}});
    }
    return list;
}

QString DishPaneModel::emptyText() const
{
    const bool searching = m_pos && !m_pos->state().dishKeyword.trimmed().isEmpty();
    return searching ? QStringLiteral("没有匹配的菜品") : QStringLiteral("没有菜品");
}

QString DishPaneModel::keyword() const
{
    return m_pos ? m_pos->state().dishKeyword : QString();
}

int DishPaneModel::indexOfCategory(const QVariant &categoryId) const
{
    if (!categoryId.isValid() || categoryId.isNull())
        return -1;
    const qint64 id = categoryId.toLongLong();
    for (qsizetype i = 0; i < m_groups.groups().size(); ++i)
        if (m_groups.groups().at(i).categoryId == id)
            return int(i);
    return -1;
}

std::optional<Dish> DishPaneModel::_dish(qint64 dishId) const
{
    if (!m_pos)
        return std::nullopt;
    for (const Dish &dish : m_pos->state().dishes)
        if (dish.id == dishId)
            return dish;
    return std::nullopt;
}

void DishPaneModel::search(const QString &text)
{
    if (m_pos)
        m_pos->searchDishes(text);
}

void DishPaneModel::tap(qint64 dishId)
{
    const std::optional<Dish> dish = _dish(dishId);
    if (!dish)
        return;
    const std::optional<AdminSession> admin = m_profile ? m_profile->profile() : std::nullopt;
    const DishCard shown = card(*dish, addBlockReason(m_pos->state(), admin), m_pos->busy());
    if (shown.enabled)
        emit addRequested(dishId);
    else if (shown.refusal && m_snackBar)
        m_snackBar->show(*shown.refusal);
}

void DishPaneModel::longPress(qint64 dishId)
{
    if (const std::optional<Dish> dish = _dish(dishId))
        launchTask(_confirmSoldOut(*dish), QStringLiteral("sold-out question"));
}

QCoro::Task<> DishPaneModel::_confirmSoldOut(Dish dish)
{
    QPointer<DishPaneModel> self(this);
    const QString key = QStringLiteral("dish.update");
    if (!adminCan(m_profile ? m_profile->profile() : std::nullopt, key)) {
        if (m_snackBar)
            m_snackBar->show(permissionLockReason(key));
        co_return;
    }
    const QString title = dish.soldOut ? QStringLiteral("取消沽清") : QStringLiteral("标记沽清");
    const QString message =
        dish.soldOut
            ? QStringLiteral("「%1」将恢复可点。").arg(dish.name)
            : QStringLiteral("「%1」将标记为沽清，前台点不了这道菜（网页后台同样会显示沽清）。").arg(dish.name);
    ConfirmOptions options;
    options.confirmText = dish.soldOut ? QStringLiteral("恢复") : QStringLiteral("沽清");
    const bool yes = co_await showConfirmDialog(title, message, options);
    if (!yes || !self || !m_pos)
        co_return;
    co_await m_pos->toggleSoldOut(dish);
}

void DishPaneModel::syncHighlight(double offset, double maxOffset, const QVariantList &tops)
{
    if (!m_pos)
        return;
    QList<std::optional<double>> headerTops;
    for (const QVariant &top : tops)
        headerTops.append(top.isValid() && !top.isNull() ? std::optional<double>(top.toDouble()) : std::nullopt);
    const int target = chooseHighlightTarget(offset, maxOffset, headerTops);
    if (target < 0 || target >= m_groups.groups().size())
        return;
    const std::optional<qint64> id = m_groups.groups().at(target).categoryId;
    if (id != m_pos->state().dishCategoryId)
        m_pos->filterDishesByCategory(id);
}

void DishPaneModel::selectCategory(const QVariant &categoryId)
{
    if (m_pos && categoryId.isValid() && !categoryId.isNull())
        m_pos->filterDishesByCategory(categoryId.toLongLong());
}
