#include "features/pos/panes/dish_pane_model.h"

#include "core/async/launch.h"
#include "core/permission/permissions.h"
#include "core/permission/profile_source.h"
#include "core/utils/money.h"
#include "state/pos_lines.h"
#include "state/pos_notifier.h"
#include "ui/confirm_dialog.h"
#include "ui/snack_bar_service.h"

#include <algorithm>
#include <cmath>

namespace {

// A header this close to the top of the list (or closer) counts as reached.
constexpr double kReachedWithin = 8.0;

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
        card.originalPrice = Money::markedText(dish.comboOriginalPrice);
    card.price = Money::markedText(dish.salesPrice);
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

// ---- Chips --------------------------------------------------------------------------------------

DishChipsModel::DishChipsModel(QObject *parent)
    : KeyedListModel(parent)
    , m_chips(this, &DishChip::categoryId,
              {{ChipIdRole, "chipId", &DishChip::categoryId},
               {ChipLabelRole, "chipLabel", &DishChip::label},
               {ChipSelectedRole, "chipSelected", &DishChip::selected}})
{
}

void DishChipsModel::setChips(QList<DishChip> chips)
{
    m_chips.set(std::move(chips));
}

// ---- Rows ---------------------------------------------------------------------------------------

namespace {

QString categoryKey(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("-");
}

} // namespace

DishRowsModel::DishRowsModel(QObject *parent)
    : KeyedListModel(parent)
    , m_rows(this, [](const DishListRow &row) { return row.slot; },
             {{HeaderRole, "header", [](const DishListRow &row) { return row.header; }},
              {CategoryIdRole, "categoryId", &DishListRow::categoryId,
               [](const std::optional<qint64> &id) { return id ? QVariant(*id) : QVariant(); }},
              {NameRole, "name", &DishListRow::name},
              {CountRole, "count", &DishListRow::count},
              {CardsRole, "cards", &DishListRow::cards,
               [](const QList<DishCard> &cards) {
                   QVariantList list;
                   list.reserve(cards.size());
                   for (const DishCard &card : cards)
                       list.append(card.toMap());
                   return list;
               }},
              {CardCountRole, "cardCount", [](const DishListRow &row) { return int(row.cards.size()); }},
              {LastOfGroupRole, "lastOfGroup", [](const DishListRow &row) { return row.lastOfGroup; }},
              {RowTopRole, "rowTop", [](const DishListRow &row) { return row.top; }},
              {RowHeightRole, "rowHeight", [](const DishListRow &row) { return row.height; }},
              {ShownRole, "shown", [](const DishListRow &row) { return row.shown; }},
              {CardSlotsRole, "cardSlots", [](const DishListRow &row) { return row.itemSlots; }}})
{
}

QList<DishListRow> DishRowsModel::layout(const QList<DishGroupsModel::Group> &groups, int columns, double headerHeight,
                                         double cardHeight)
{
    QList<GridWindow::Group> keyed;
    keyed.reserve(groups.size());
    for (const DishGroupsModel::Group &group : groups)
        keyed.append({categoryKey(group.categoryId), group.cards.size()});
    const QList<GridRow> places =
        GridWindow::layout(keyed, GridWindow::Metrics{columns, headerHeight, cardHeight, kRowGap, kGroupGap});
    QList<DishListRow> rows;
    rows.reserve(places.size());
    for (const GridRow &place : places) {
        const DishGroupsModel::Group &group = groups.at(place.group);
        DishListRow row;
        static_cast<GridRow &>(row) = place;
        row.categoryId = group.categoryId;
        if (place.header) {
            row.name = group.name;
            row.count = int(group.cards.size());
        } else {
            row.cards = group.cards.mid(place.firstItem, place.itemCount);
        }
        rows.append(std::move(row));
    }
    return rows;
}

void DishRowsModel::setRows(QList<DishListRow> rows)
{
    m_rows.set(std::move(rows));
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
    , m_viewport([this](double top, double bottom) { _show(top, bottom); })
{
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &DishPaneModel::_sync);
        connect(m_pos, &PosNotifier::busyShownChanged, this, &DishPaneModel::busyShownChanged);
        m_wasBooting = m_pos->booting();
    }
    if (m_profile)
        connect(m_profile, &ProfileSource::profileChanged, this, &DishPaneModel::_sync);
    _sync();
}

bool DishPaneModel::busyShown() const
{
    return m_pos && m_pos->busyShown();
}

void DishPaneModel::_sync()
{
    if (!m_pos)
        return;
    const PosState &state = m_pos->state();
    const std::optional<AdminSession> admin = m_profile ? m_profile->profile() : std::nullopt;
    const std::optional<QString> block = addBlockReason(state, admin);
    // The catalogue as drawn; the chip selected and the busy flag are followed apart from it.
    Drawn now{state.dishes, state.dishCategories, state.dishKeyword, block};
    const bool catalogueChanged = m_drawn != now;
    if (catalogueChanged) {
        m_drawn = std::move(now);
        // A card follows its dish and the block alone: a search does not make the cards again.
        if (!m_cardsFrom || m_cardsFrom->dishes != state.dishes || m_cardsFrom->block != block) {
            m_cards.clear();
            m_cards.reserve(state.dishes.size());
            for (const Dish &dish : state.dishes)
                m_cards.append(card(dish, block, false));
            m_cardsFrom = CardsFrom{state.dishes, block};
        }
        QList<DishGroupsModel::Group> groups;
        const QList<qsizetype> visible = state.visibleDishPlaces();
        for (const PosState::DishGroupPlaces &group : state.dishGroupPlaces(visible)) {
            DishGroupsModel::Group row{group.categoryId, group.name, {}};
            row.cards.reserve(group.places.size());
            // Made as when idle: the pane's busy flag dims them while the workbench is busy.
            for (const qsizetype place : group.places)
                row.cards.append(m_cards.at(place));
            groups.append(std::move(row));
        }
        m_visibleCount = visible.size();
        m_groups.setGroups(std::move(groups));
        _relayout();
        emit changed();
    }
    // After a reload the search field shows the keyword in force.
    const bool reloaded = m_wasBooting && !state.booting;
    m_wasBooting = state.booting;
    if (reloaded)
        emit fieldTextReset(state.dishKeyword);
    if (m_busy != state.busy) {
        m_busy = state.busy;
        emit busyChanged();
    }
    if (catalogueChanged || m_selected != state.dishCategoryId) {
        m_selected = state.dishCategoryId;
        m_chips.setChips(_chips());
    }
}

int DishPaneModel::columnsFor(double width)
{
    if (width <= 0)
        return 0;
    return std::max(1, int(std::ceil((width + DishRowsModel::kCardGap) / (190 + DishRowsModel::kCardGap))));
}

double DishPaneModel::cardWidth() const
{
    const int columns = columnsFor(m_viewWidth);
    return columns > 0 ? (m_viewWidth - DishRowsModel::kCardGap * (columns - 1)) / columns : 0;
}

double DishPaneModel::contentHeight() const
{
    return m_layout.isEmpty() ? 0 : m_layout.constLast().top + m_layout.constLast().height;
}

void DishPaneModel::setViewWidth(double width)
{
    if (qFuzzyCompare(width + 1, m_viewWidth + 1))
        return;
    m_viewWidth = width;
    _relayout();
}

void DishPaneModel::setTitleHeight(double height)
{
    if (qFuzzyCompare(height + 1, m_titleHeight + 1))
        return;
    m_titleHeight = height;
    _relayout();
}

void DishPaneModel::_relayout()
{
    // The title and the gap under it.
    const double headerHeight = m_titleHeight + 8;
    m_layout = m_titleHeight > 0 ? DishRowsModel::layout(m_groups.groups(), columns(), headerHeight, cardHeight())
                                 : QList<DishListRow>();
    emit geometryChanged();
    m_viewport.relayout();
}

void DishPaneModel::setViewport(double top, double height)
{
    m_viewport.setViewport(top, height);
}

void DishPaneModel::_show(double top, double bottom)
{
    m_rows.setRows(GridWindow::intoSlots(m_rows.rows(), GridWindow::within(m_layout, top, bottom)));
}

QString DishPaneModel::countText() const
{
    return QStringLiteral("%1 个菜品").arg(m_visibleCount);
}

QList<DishChip> DishPaneModel::_chips() const
{
    QList<DishChip> list;
    if (!m_pos)
        return list;
    const std::optional<qint64> selected = m_pos->state().dishCategoryId;
    for (const DishGroupsModel::Group &group : m_groups.groups()) {
        if (group.categoryId)
            list.append(DishChip{*group.categoryId, group.name, selected == group.categoryId});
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

double DishPaneModel::scrollTargetOf(const QVariant &categoryId) const
{
    if (!categoryId.isValid() || categoryId.isNull())
        return -1;
    const qint64 id = categoryId.toLongLong();
    for (const DishListRow &row : m_layout)
        if (row.header && row.categoryId == id)
            return std::min(row.top, std::max(0.0, contentHeight() - m_viewport.height()));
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
        m_pos->lines().searchDishes(text);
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
    co_await m_pos->lines().toggleSoldOut(dish);
}

void DishPaneModel::syncHighlight()
{
    if (!m_pos || m_layout.isEmpty() || m_viewport.height() <= 0)
        return;
    QList<std::optional<double>> headerTops;
    for (const DishListRow &row : m_layout)
        if (row.header)
            headerTops.append(row.top - m_viewport.top());
    const int target =
        chooseHighlightTarget(m_viewport.top(), std::max(0.0, contentHeight() - m_viewport.height()), headerTops);
    if (target < 0 || target >= m_groups.groups().size())
        return;
    const std::optional<qint64> id = m_groups.groups().at(target).categoryId;
    if (id != m_pos->state().dishCategoryId)
        m_pos->lines().filterDishesByCategory(id);
}

void DishPaneModel::selectCategory(const QVariant &categoryId)
{
    if (m_pos && categoryId.isValid() && !categoryId.isNull())
        m_pos->lines().filterDishesByCategory(categoryId.toLongLong());
}
