/*
 * Turns the workbench state into what the dish pane draws (cards in groups, groups cut into list
 * rows, category chips) and hands taps, long presses, searches and scrolling back to it. _sync
 * runs on each state or profile change and compares with what was drawn last, so only what changed
 * is made again: cards, groups, rows through _relayout, then chips. Rows also need a view width
 * and a title height above 0, and setting either lays them out again. The same static rules make
 * the drawn card and decide what a tap does.
 */
#include "features/pos/panes/dish_pane_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "state/pos_lines.h"
#include "state/pos_notifier.h"
#include "ui/confirm_dialog.h"
#include "ui/snack_bar_service.h"

#include <algorithm>
#include <cmath>

// The refusal stays out of the map: tap() makes the card afresh and takes the refusal from there.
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
    // The order of the checks decides which single reason is told: the state's own, then the right
    // to add a line, then the right to create an order. The last is asked only while there is no
    // current order, so an account without it can still add to an existing one.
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
    // Only a combo can be unsellable here; a plain dish passes whatever its combo fields hold.
    const bool sellable = !dish.isCombo() || dish.comboSellable;
    card.enabled = !blockReason && !busy && !dish.soldOut && sellable;
    // A refusal is set only where a tap should explain itself, so a sold-out dish and a busy
    // workbench give a disabled card without one. When orderable() is false the combo's own reason
    // comes before the block reason, with a general sentence if it has none.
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
    // An original price of 5000 against a sales price of 4200 is shown; an equal or lower one
    // leaves the field empty.
    if (dish.isCombo() && dish.comboOriginalPrice > dish.salesPrice)
        card.originalPrice = Money::markedText(dish.comboOriginalPrice);
    card.price = Money::markedText(dish.salesPrice);
    if (dish.isCombo() && dish.comboHasExtraPrice())
        card.priceSuffix = QStringLiteral("起");
    return card;
}

// Picks the group to highlight for a scroll position, or -1 to leave the selection alone. Both
// ends win over the group at the top, because a short last group may never scroll up to it: past
// the start, with m at 500, a p of 499.5 gives the last of 4 groups, 3. Between the ends
// groupAtTop is taken, and its own -1 passes through. An m of 0 skips the end test, so a list that
// can't scroll does not jump to its last group.
int DishPaneModel::chooseHighlightTarget(double p, double m, int groupAtTop, int groupCount)
{
    if (groupCount <= 0)
        return -1;
    if (p <= kReachedWithin)
        return 0;
    if (m > 0 && p >= m - 1)
        return groupCount - 1;
    return groupAtTop < groupCount ? groupAtTop : -1;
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

DishRowsModel::DishRowsModel(QObject *parent)
    : KeyedListModel(parent)
    , m_rows(this, &DishListRow::place,
             {{FirstRole, "first", &DishListRow::first},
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
              {LastOfGroupRole, "lastOfGroup", &DishListRow::lastOfGroup},
              {RowHeightRole, "rowHeight", &DishListRow::height}})
{
}

// Cuts each group into rows of at most the given number of cards. With 4 columns, 10 cards give
// rows of 4, 4 and 2; the first alone carries the name, the count and the header's height, and the
// last alone is marked lastOfGroup. Zero columns, as for a width not yet known, give no rows.
QList<DishListRow> DishRowsModel::layout(const QList<DishGroupsModel::Group> &groups, int columns, double headerHeight,
                                         double cardHeight)
{
    QList<DishListRow> rows;
    if (columns <= 0)
        return rows;
    // Counts the rows first so that the list is reserved once. The division rounds up: 10 cards in
    // 4 columns give (10 + 3) / 4 = 3, and max keeps one row for an empty group.
    qsizetype count = 0;
    for (const DishGroupsModel::Group &group : groups)
        count += std::max<qsizetype>(1, (group.cards.size() + columns - 1) / columns);
    rows.reserve(count);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const DishGroupsModel::Group &group = groups.at(g);
        // A group without cards still shows its header.
        qsizetype first = 0;
        int n = 0;
        do {
            DishListRow row;
            // The index over all groups, which is also the row's key in the model; the category id
            // could not serve, as several rows of a group share it.
            row.place = rows.size();
            row.group = g;
            row.categoryId = group.categoryId;
            row.first = n == 0;
            if (row.first) {
                row.name = group.name;
                row.count = int(group.cards.size());
            }
            row.cards = group.cards.mid(first, columns);
            // Compares the cards covered up to this row's end with the group's: for 10 cards in 4
            // columns 4, 8 and 12, so the third is last. With exactly 8 cards the second is last
            // and no empty row follows.
            row.lastOfGroup = first + columns >= group.cards.size();
            // The gap below is part of the row's height. With a header of 40 and cards of 100, a
            // group's only row is 140 plus kGroupGap, a middle row 100 plus kRowGap, and an empty
            // group just 40.
            row.height = (row.first ? headerHeight : 0)
                         + (row.cards.isEmpty() ? 0 : cardHeight + (row.lastOfGroup ? kGroupGap : kRowGap));
            rows.append(std::move(row));
            first += columns;
            ++n;
        } while (first < group.cards.size());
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
{
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &DishPaneModel::_sync);
        connect(m_pos, &PosNotifier::busyShownChanged, this, &DishPaneModel::busyShownChanged);
        // Noted before the first _sync, so a pane made during a load still sees its end as a
        // reload, and one made afterwards does not.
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
    // The block reason is part of the comparison, because a changed right or order can disable the
    // cards while the dishes stay the same.
    const bool catalogueChanged = m_drawn != now;
    if (catalogueChanged) {
        m_drawn = std::move(now);
        // A card follows its dish and the block alone: a search does not make the cards again.
        if (!m_cardsFrom || m_cardsFrom->dishes != state.dishes || m_cardsFrom->block != block) {
            m_cards.clear();
            m_cards.reserve(state.dishes.size());
            // Keeps m_cards parallel to state.dishes: the card at place i belongs to the dish at
            // place i, which the lookup by place below relies on. A dish may not be skipped here.
            for (const Dish &dish : state.dishes)
                m_cards.append(card(dish, block, false));
            m_cardsFrom = CardsFrom{state.dishes, block};
        }
        QList<DishGroupsModel::Group> groups;
        // Places are indexes into state.dishes, so a search or a regrouping only picks among the
        // cards already made.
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
        // The groups go in before _relayout, which cuts its rows from m_groups, and before the
        // chips further down, which take their names from there.
        m_groups.setGroups(std::move(groups));
        _relayout();
        emit changed();
    }
    // After a reload the search field shows the keyword in force.
    const bool reloaded = m_wasBooting && !state.booting;
    // Updated before the signal, so a _sync started by one of its receivers does not take the same
    // reload for a second one.
    m_wasBooting = state.booting;
    if (reloaded)
        emit fieldTextReset(state.dishKeyword);
    if (m_busy != state.busy) {
        m_busy = state.busy;
        emit busyChanged();
    }
    // A new selection alone remakes the chips and leaves cards and rows as they are.
    if (catalogueChanged || m_selected != state.dishCategoryId) {
        m_selected = state.dishCategoryId;
        m_chips.setChips(_chips());
    }
}

// The fewest columns that keep a card at 190 or narrower, and at least one. Taking a gap of 10 as
// an example, a width of 790 gives 800 / 200 = 4 columns of exactly 190, while 800 gives 4.05,
// rounded up to 5 columns of 152.
int DishPaneModel::columnsFor(double width)
{
    if (width <= 0)
        return 0;
    return std::max(1, int(std::ceil((width + DishRowsModel::kCardGap) / (190 + DishRowsModel::kCardGap))));
}

double DishPaneModel::cardWidth() const
{
    const int columns = columnsFor(m_viewWidth);
    // Gaps lie only between cards, one fewer than the columns; no columns give 0 instead of a
    // division by zero.
    return columns > 0 ? (m_viewWidth - DishRowsModel::kCardGap * (columns - 1)) / columns : 0;
}

void DishPaneModel::setViewWidth(double width)
{
    // qFuzzyCompare compares relatively and is no use against 0, so both sides are raised by 1. An
    // unchanged width then lays nothing out again.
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
    // The columns and the cards' size first, so the rows' delegates take them as they change.
    emit geometryChanged();
    // Without a title height above 0 the list stays empty; setTitleHeight comes back here once
    // there is one.
    m_rows.setRows(m_titleHeight > 0 ? DishRowsModel::layout(m_groups.groups(), columns(), headerHeight(), cardHeight())
                                     : QList<DishListRow>());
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
        // The group without a category gets no chip, so a chip's index may differ from its
        // group's. With no category selected no chip is marked.
        if (group.categoryId)
            list.append(DishChip{*group.categoryId, group.name, selected == group.categoryId});
    }
    return list;
}

QString DishPaneModel::emptyText() const
{
    // A keyword of blanks alone counts as no search.
    const bool searching = m_pos && !m_pos->state().dishKeyword.trimmed().isEmpty();
    return searching ? QStringLiteral("没有匹配的菜品") : QStringLiteral("没有菜品");
}

QString DishPaneModel::keyword() const
{
    return m_pos ? m_pos->state().dishKeyword : QString();
}

int DishPaneModel::headerRowOf(const QVariant &categoryId) const
{
    // toLongLong would turn a missing id into 0 and look for a category 0, so it is turned away
    // first.
    if (!categoryId.isValid() || categoryId.isNull())
        return -1;
    const qint64 id = categoryId.toLongLong();
    const QList<DishListRow> &rows = m_rows.rows();
    // Every row of a group carries its category id, so only a first row counts as the header. The
    // result is also -1 while no rows are laid out.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).first && rows.at(i).categoryId == id)
            return int(i);
    return -1;
}

std::optional<Dish> DishPaneModel::_dish(qint64 dishId) const
{
    if (!m_pos)
        return std::nullopt;
    // Returns a copy, which stays good when the state's list is replaced.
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
    // Made again with the state, rights and busy flag of this moment, since the drawn cards are
    // made as when idle. m_pos is set here, because _dish finds nothing without it. A disabled
    // card without a refusal makes the tap do nothing.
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

// Holds its own copy of the dish, as the question may stay open while the state changes; the
// wording and the toggle both follow the dish as it was when pressed.
QCoro::Task<> DishPaneModel::_confirmSoldOut(Dish dish)
{
    const Guard run(this);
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
    const std::optional<bool> yes = co_await run(showConfirmDialog(title, message, options));
    // The order matters: an empty yes means this object went during the question, so m_pos, a
    // member, may be read only after that test. It is asked anew because the workbench can go
    // while the pane lives.
    if (!yes || !*yes || !m_pos)
        co_return;
    co_await m_pos->lines().toggleSoldOut(dish);
}

void DishPaneModel::syncHighlight(double p, double m, int rowAtTop)
{
    const QList<DishListRow> &rows = m_rows.rows();
    if (!m_pos || rows.isEmpty())
        return;
    // A row index outside the present rows becomes -1, and then only the two ends of the list can
    // still choose a group.
    const int groupAtTop = rowAtTop >= 0 && rowAtTop < rows.size() ? int(rows.at(rowAtTop).group) : -1;
    const int target = chooseHighlightTarget(p, m, groupAtTop, int(m_groups.groups().size()));
    if (target < 0)
        return;
    const std::optional<qint64> id = m_groups.groups().at(target).categoryId;
    // Filters only when the group differs from the one selected, so scrolling within a group
    // changes nothing. The group without a category passes an empty id here, which selectCategory
    // would turn away.
    if (id != m_pos->state().dishCategoryId)
        m_pos->lines().filterDishesByCategory(id);
}

void DishPaneModel::selectCategory(const QVariant &categoryId)
{
    if (m_pos && categoryId.isValid() && !categoryId.isNull())
        m_pos->lines().filterDishesByCategory(categoryId.toLongLong());
}
