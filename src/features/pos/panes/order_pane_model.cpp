/*
 * Turns the notifier's order, the shop's feature flags and the profile into the texts, rows and
 * buttons of the order pane. The rule functions work from their arguments alone, while the getters
 * read the copies of those inputs that _sync keeps. A change of state or profile runs _sync, which
 * stores the inputs first, because the rows, the texts and the lists after it are all made from
 * the stored copies. _syncLists then compares five lists with what was last handed out and
 * announces those that differ. The busy flag travels apart from this and rebuilds nothing.
 */
#include "features/pos/panes/order_pane_model.h"

#include "core/utils/money.h"
#include "data/permission/profile_source.h"
#include "state/pos_notifier.h"

namespace {

// Permission keys for gateOf. Changing the order, changing one of its lines and deleting a line
// are separate grants, so a profile may hold one without the others.
const QString kOrderUpdate = QStringLiteral("dish_order.update");
const QString kItemUpdate = QStringLiteral("dish_order_item.update");
const QString kItemDelete = QStringLiteral("dish_order_item.delete");

// Exact, case-sensitive match against the listed statuses. A status that is empty or not listed
// gives false, so a rule built on this stays off for statuses it does not name.
bool isOneOf(const QString &status, std::initializer_list<const char *> statuses)
{
    for (const char *s : statuses)
        if (status == QLatin1String(s))
            return true;
    return false;
}

// A button that asks no permission: it sets just these three fields, and the rest keep
// PaneButton's defaults. Buttons that depend on a grant go through gatedButton instead.
PaneButton plainButton(const QString &key, const QString &text, bool enabled)
{
    PaneButton button;
    button.key = key;
    button.text = text;
    button.enabled = enabled;
    return button;
}

} // namespace

// ---- Lines --------------------------------------------------------------------------------------

OrderLinesModel::OrderLinesModel(QObject *parent)
    : KeyedListModel(parent)
    , m_rows(this, &OrderLineRow::itemId,
             {{ItemIdRole, "itemId", &OrderLineRow::itemId},
              {NameRole, "name", &OrderLineRow::name},
              {CancelledRole, "cancelled", &OrderLineRow::cancelled},
              {StatusTagRole, "statusTag", &OrderLineRow::statusTag},
              {StatusToneRole, "statusTone", &OrderLineRow::statusTone},
              {SpecTextRole, "specText", &OrderLineRow::specText},
              {ComboLinesRole, "comboLines", &OrderLineRow::comboLines},
              {PriceLineRole, "priceLine", &OrderLineRow::priceLine},
              {AmountTextRole, "amountText", &OrderLineRow::amountText},
              {StepperShownRole, "stepperShown", &OrderLineRow::stepperShown},
              {QuantityTextRole, "quantityText", &OrderLineRow::quantityText},
              {MinusRole, "minus", &OrderLineRow::minus, &PaneButton::toMap},
              {PlusRole, "plus", &OrderLineRow::plus, &PaneButton::toMap},
              {TrailingRole, "trailing", &OrderLineRow::trailing},
              {RemoveRole, "remove", &OrderLineRow::remove, &PaneButton::toMap},
              {ReprintRole, "reprint", &OrderLineRow::reprint, &PaneButton::toMap},
              {ReturnShownRole, "returnShown", &OrderLineRow::returnShown},
              {ReturnRole, "giveBack", &OrderLineRow::giveBack, &PaneButton::toMap}})
{
}

// Rows are matched by itemId, the key given in the constructor, so each id should appear once in
// the list.
void OrderLinesModel::setRows(QList<OrderLineRow> rows)
{
    m_rows.set(std::move(rows));
}

// ---- Rules --------------------------------------------------------------------------------------

Tone::Value OrderPaneModel::statusToneOf(const QString &status)
{
    if (status == QLatin1String("confirmed"))
        return Tone::Positive;
    if (status == QLatin1String("checkouted"))
        return Tone::Warning;
    // Every other status lands here, one this code does not know included.
    return Tone::Muted;
}

// Turns a percentage still to be paid into the Chinese "折" figure, which counts in tenths: 85
// gives "8.5", and 80 gives "8.0", shortened to "8". One decimal is kept, so anything finer than a
// whole percent is rounded.
QString OrderPaneModel::zheLabel(double value)
{
    QString text = QString::number(value / 10.0, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QList<PaneButton> OrderPaneModel::headerButtons(const DishOrder &order, const std::optional<AdminSession> &profile)
{
    const Gate update = gateOf(profile, kOrderUpdate);
    // The last text is the order's own reason when voiding is locked; without a lock it tells what
    // voiding does to the dishes and the stock.
    PaneButton voidButton =
        gatedButton(QStringLiteral("voidOrder"), QStringLiteral("作废"), order.canVoid(), update,
                    order.voidLockReason().value_or(QStringLiteral("作废整单：本单菜品全部退回，已扣库存返还")));
    voidButton.danger = true;
    // Switching tables makes sense only for an order eaten in the hall, so other order types get
    // that button disabled rather than left out. Printing and the hold box need no grant.
    return {gatedButton(QStringLiteral("switchTable"), QStringLiteral("换台"),
                        order.orderType == QLatin1String("hall_food"), update),
            plainButton(QStringLiteral("printOrder"), QStringLiteral("打印小票"), true),
            plainButton(QStringLiteral("printLabel"), QStringLiteral("打标签"), true),
            plainButton(QStringLiteral("holds"), QStringLiteral("挂单箱"), true), voidButton};
}

QList<OrderLineRow> OrderPaneModel::lineRows(const DishOrder &order, const std::optional<AdminSession> &profile)
{
    // The two conditions part once the order is checked out: a cooking line on a "checkouted"
    // order has no stepper but can still be reprinted and returned. On a "completed" order the
    // same line keeps just the reprint.
    const bool editable = isOneOf(order.status, {"pending", "confirmed"});
    const bool returnable = isOneOf(order.status, {"pending", "confirmed", "checkouted"});
    const Gate update = gateOf(profile, kItemUpdate);
    const Gate remove = gateOf(profile, kItemDelete);

    QList<OrderLineRow> rows;
    for (const DishOrderItem &item : order.dishOrderItems) {
        OrderLineRow row;
        row.itemId = item.id;
        row.name = item.dishName;
        row.cancelled = item.isCancelled();
        // Only these item statuses get a tag; a line in another status leaves statusTag and
        // statusTone at their defaults.
        if (isOneOf(item.status, {"cancel", "cooking", "pick_up"})) {
            row.statusTag = item.statusZh();
            row.statusTone = item.isCancelled() ? Tone::Error : item.isPickedUp() ? Tone::Positive : Tone::Warning;
        }
        row.specText = item.specText();
        // Set meals only; other dishes leave comboLines at its default.
        if (item.hasComboContents())
            row.comboLines = item.comboContentLines();
        row.priceLine = QStringLiteral("¥%1 × %2").arg(Money::text(item.price)).arg(item.quantity);
        if (item.comboExtraFee > 0)
            row.priceLine += QStringLiteral(" · 含加价 ¥") + Money::text(item.comboExtraFee);
        row.amountText = Money::markedText(item.amount());

        // A line's writes wait while one runs on the order (PaneButton::waitsWhileBusy); a kitchen
        // reprint writes nothing on it and takes a tap meanwhile.
        if (editable && !row.cancelled) {
            row.stepperShown = true;
            row.quantityText = QString::number(item.quantity);
            // "−" on the last one takes the line off the order, so there it is a delete as well.
            const Gate &minusGate = item.quantity <= 1 && update.allowed ? remove : update;
            // With updates allowed, quantity 2 uses the update gate and quantity 1 the delete
            // gate. When updates are not allowed, quantity 1 stays with the update gate, so the
            // button is judged by the grant that is missing first.
            row.minus = gatedButton(QStringLiteral("minus"), QString(), true, minusGate);
            row.plus = gatedButton(QStringLiteral("plus"), QString(), true, update);
        }
        // A line is deleted outright only before the kitchen has it; once it is cooking or picked
        // up, the other branch offers a return instead. A cancelled line comes in here too but
        // gets no trailing button, whatever the order's status.
        if (row.cancelled || !(item.isCooking() || item.isPickedUp())) {
            if (editable && !row.cancelled) {
                row.trailing = QStringLiteral("delete");
                row.remove =
                    gatedButton(QStringLiteral("remove"), QStringLiteral("删除"), true, remove, QStringLiteral("删除"));
            }
        } else {
            row.trailing = QStringLiteral("reprint");
            row.reprint = gatedButton(QStringLiteral("reprint"), QStringLiteral("补打厨单"), true, update,
                                      QStringLiteral("补打厨单"));
            // Undoes the default wait for this one button; the other buttons of the line keep it.
            row.reprint.waitsWhileBusy = false;
            // Returning a dish goes by the order's status, while the reprint beside it does not.
            if (returnable) {
                row.returnShown = true;
                row.giveBack =
                    gatedButton(QStringLiteral("return"), QStringLiteral("退菜"), true, update, QStringLiteral("退菜"));
            }
        }
        rows.append(row);
    }
    return rows;
}

QList<TotalsLine> OrderPaneModel::totalsLines(const DishOrder &order, const QString &originLabel)
{
    // Writes the minus sign itself, so it expects the reduction as a positive amount.
    const auto deduction = [](double value) { return QStringLiteral("¥-") + Money::text(value); };
    QList<TotalsLine> lines{{originLabel, Money::markedText(order.originTotal())}};
    // What the listed lines take off; the rest between the listed total and the receivable is a
    // reduction the order's record names no field for (a coupon, points, a voucher).
    // Differences are checked: a figure out of what a qint64 holds leaves its line out.
    const auto less = [](std::optional<Money> from, double yuan) {
        // An empty value passes straight through, so one failed difference empties the whole chain
        // and a later step cannot bring back a wrong remainder.
        return from ? from->minus(Money::parse(yuan)) : std::nullopt;
    };
    // Starts as the whole reduction and shrinks with each named line. With 100 listed, 80
    // receivable, 10 off for the member and 5 off the order, it goes 20, 10, 5, and the last 5 is
    // shown as the other reduction.
    std::optional<Money> listed = less(Money::parse(order.originTotal()), order.totalFee);
    if (order.memberDiscountFee > 0) {
        lines.append({QStringLiteral("会员优惠"), deduction(order.memberDiscountFee), false, Tone::Error});
        listed = less(listed, order.memberDiscountFee);
    }
    // Any type but "percent" is labelled as a fixed amount off. A percent discount of 85 reads
    // "整单折扣（8.5折）"; without a value the brackets are left out. The amount comes from
    // orderDiscountFee in both cases, not from the percentage.
    if (order.orderDiscountType) {
        QString label = QStringLiteral("整单立减");
        if (*order.orderDiscountType == QLatin1String("percent")) {
            label = QStringLiteral("整单折扣");
            if (order.orderDiscountValue)
                label += QStringLiteral("（") + zheLabel(*order.orderDiscountValue) + QStringLiteral("折）");
        }
        lines.append({label, deduction(order.orderDiscountFee), false, Tone::Error});
        listed = less(listed, order.orderDiscountFee);
    }
    if (order.roundOffMode) {
        // Any mode other than "yuan" is labelled as rounding to the jiao.
        const QString label = *order.roundOffMode == QLatin1String("yuan") ? QStringLiteral("抹零（抹到元）")
                                                                           : QStringLiteral("抹零（抹到角）");
        lines.append({label, deduction(order.roundOffFee), false, Tone::Error});
        listed = less(listed, order.roundOffFee);
    }
    // Nothing is added when the named lines explain the whole reduction or more than it.
    if (listed && listed->cents() > 0)
        lines.append({QStringLiteral("其他优惠"), QStringLiteral("¥-") + listed->yuan(), false, Tone::Error});
    lines.append({QStringLiteral("应收"), Money::markedText(order.totalFee), true});
    lines.append({QStringLiteral("已收"), Money::markedText(order.paidAmount)});
    // Once paid, the collected amount is what stays after refunds: what went back is the part of
    // the receivable that is neither collected nor owed.
    const bool refundable = isOneOf(order.status, {"checkouted", "completed", "refunding", "refunded"});
    // A receivable of 80 with 50 collected and nothing owed gives 30 refunded. The status check
    // below matters because the same sum on an order not yet paid would say nothing about refunds.
    const std::optional<Money> refunded = less(less(Money::parse(order.totalFee), order.paidAmount), order.notPay);
    if (refundable && refunded && refunded->cents() > 0)
        lines.append({QStringLiteral("已退"), QStringLiteral("¥") + refunded->yuan()});
    // A discount given after payment can leave more collected than is owed: said in red, never a
    // green ¥0.00 that reads as settled.
    const std::optional<Money> over = Money::parse(order.paidAmount).minus(Money::parse(order.totalFee));
    // Collected 100 against a receivable of 80 gives 20 too much. The early return keeps the
    // outstanding line below from being added a second time.
    if (over && over->cents() > 0) {
        lines.append({QStringLiteral("待收"), Money::markedText(order.notPay), true});
        lines.append({QStringLiteral("多收"), QStringLiteral("¥") + over->yuan(), true, Tone::Error});
        return lines;
    }
    // Red while something is owed, green once nothing is.
    lines.append({QStringLiteral("待收"), Money::markedText(order.notPay), true,
                  order.notPay > 0 ? Tone::Error : Tone::Positive});
    return lines;
}

QList<PaneButton> OrderPaneModel::featureButtons(const std::optional<DishOrder> &order, const ShopFeatures &features,
                                                 const std::optional<AdminSession> &profile)
{
    // Guards every dereference below: the order may be absent here, unlike in the header and
    // bottom buttons, because some of these features are offered without one.
    const bool live = order.has_value();
    const bool discount = live && order->canManualDiscount();
    const bool card = live && order->canChargeCard();
    // Points come from a member's account, so this asks for an attached member on top of the
    // condition for cards.
    const bool points = card && order->member.has_value();
    const bool room = live && order->canRoomCharge();
    const bool refund = live && order->canRefund();
    // Anyone who may read orders can look at an order's payments: after an answer that never came
    // the cashier is sent there to check. Revoking a payment inside keeps its own key.
    const bool records = live;
    const Gate update = gateOf(profile, kOrderUpdate);

    QList<PaneButton> buttons;
    // Buttons about an existing order are left out without one, while the feature buttons below
    // stay listed and are disabled where they need an order.
    if (order) {
        PaneButton button = gatedButton(QStringLiteral("orderDiscount"), QStringLiteral("整单折扣"), discount, update);
        // Filled marks a discount already given, and only while the button can be pressed.
        button.filled = button.enabled && order->hasManualDiscount();
        buttons.append(button);
    }
    if (features.cardChargeEnabled)
        buttons.append(gatedButton(QStringLiteral("chargeCard"), QStringLiteral("消费卡券"), card, update));
    if (features.redemptionEnabled) {
        buttons.append(gatedButton(QStringLiteral("redeemCoupon"), QStringLiteral("优惠券"), card, update));
        // Passes true with or without an order, so only its own permission key decides. Room
        // service below does the same with the order update key.
        buttons.append(gatedButton(QStringLiteral("redeemVoucher"), QStringLiteral("券码核销"), true,
                                   gateOf(profile, QStringLiteral("redemption_record.create"))));
    }
    if (features.pointsEnabled)
        buttons.append(gatedButton(QStringLiteral("deductPoints"), QStringLiteral("积分抵扣"), points, update));
    if (features.roomChargeEnabled)
        buttons.append(gatedButton(QStringLiteral("roomCharge"), QStringLiteral("挂房账"), room, update));
    if (features.roomServiceEnabled)
        buttons.append(gatedButton(QStringLiteral("roomService"), QStringLiteral("送餐到房"), true, update));
    if (order) {
        buttons.append(gatedButton(QStringLiteral("payRecords"), QStringLiteral("收款记录"), records,
                                   gateOf(profile, QStringLiteral("dish_order.read"))));
        buttons.append(gatedButton(QStringLiteral("refund"), QStringLiteral("退款"), refund,
                                   gateOf(profile, QStringLiteral("dish_order.refund"))));
    }
    return buttons;
}

// Collecting and checking out share one condition on the order, but collecting also needs an
// amount owed: with notPay at 0 it is disabled and checkout is not.
QList<PaneButton> OrderPaneModel::bottomButtons(const DishOrder &order, const std::optional<AdminSession> &profile)
{
    const Gate update = gateOf(profile, kOrderUpdate);
    PaneButton checkout =
        gatedButton(QStringLiteral("checkout"), QStringLiteral("结账"), order.canManualDiscount(), update);
    checkout.filled = true;
    return {gatedButton(QStringLiteral("confirm"), QStringLiteral("下单送厨"), order.isPending(), update),
            gatedButton(QStringLiteral("pay"), QStringLiteral("收款"), order.canManualDiscount() && order.notPay > 0,
                        update),
            checkout};
}

// ---- The model ----------------------------------------------------------------------------------

OrderPaneModel::OrderPaneModel(QObject *parent)
    : OrderPaneModel(posProvider(), currentProfileSource(), parent)
{
}

OrderPaneModel::OrderPaneModel(PosNotifier *pos, ProfileSource *profile, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_profile(profile)
{
    // Either source may be null; the pane then shows no order or works without a profile.
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &OrderPaneModel::_sync);
        connect(m_pos, &PosNotifier::busyShownChanged, this, &OrderPaneModel::busyShownChanged);
    }
    if (m_profile)
        connect(m_profile, &ProfileSource::profileChanged, this, &OrderPaneModel::_sync);
    _sync();
    // _sync skips the lists when the inputs equal the members' initial values, yet the feature
    // buttons can exist without an order, so they are built here once. If _sync already built
    // them, the comparison finds no difference and emits nothing.
    _syncLists();
}

void OrderPaneModel::_sync()
{
    // Gives the reference below an empty order to bind to when there is no notifier.
    static const std::optional<DishOrder> noOrder;
    const std::optional<DishOrder> &order = m_pos ? m_pos->state().order : noOrder;
    const ShopFeatures features = m_pos ? m_pos->state().features : ShopFeatures{};
    const bool busy = m_pos && m_pos->busy();
    std::optional<AdminSession> admin = m_profile ? m_profile->profile() : std::nullopt;
    // Busy going on or off changes no text and no button: the view greys the buttons that wait.
    if (order != m_order || features != m_features || admin != m_admin) {
        m_order = order;
        m_features = features;
        m_admin = std::move(admin);
        m_lines.setRows(m_order ? lineRows(*m_order, m_admin) : QList<OrderLineRow>{});
        emit changed();
        _syncLists();
    }
    // Comes after the order's update, so a slot on busyChanged already finds the new order and
    // rows.
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

bool OrderPaneModel::busyShown() const
{
    return m_pos && m_pos->busyShown();
}

void OrderPaneModel::_syncLists()
{
    // Stores the new list before emitting, so a slot that reads the property back gets the new
    // value. An unchanged list stays silent: an edited remark emits changed() but does not make
    // the view rebuild its buttons.
    const auto follow = [this](QVariantList &kept, QVariantList now, void (OrderPaneModel::*notify)()) {
        if (now == kept)
            return;
        kept = std::move(now);
        emit(this->*notify)();
    };
    follow(m_tags, _tags(), &OrderPaneModel::tagsChanged);
    follow(m_headerButtons, _headerButtons(), &OrderPaneModel::headerButtonsChanged);
    follow(m_totals, _totals(), &OrderPaneModel::totalsChanged);
    follow(m_featureButtons, _featureButtons(), &OrderPaneModel::featureButtonsChanged);
    follow(m_bottomButtons, _bottomButtons(), &OrderPaneModel::bottomButtonsChanged);
}

QString OrderPaneModel::tableLabel() const
{
    return m_order ? m_order->tableLabel() : QString();
}

QString OrderPaneModel::statusText() const
{
    return m_order ? m_order->statusZh() : QString();
}

Tone::Value OrderPaneModel::statusTone() const
{
    // Plain is kept for having no order; an order with an unlisted status is Muted.
    return m_order ? statusToneOf(m_order->status) : Tone::Plain;
}

QString OrderPaneModel::tradeNoText() const
{
    return m_order ? QStringLiteral("单号 ") + m_order->tradeNo : QString();
}

QVariantList OrderPaneModel::_tags() const
{
    QVariantList list;
    if (!m_order)
        return list;
    const auto tag = [&](const QString &text, Tone::Value tone) {
        list.append(QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("tone"), QVariant::fromValue(tone)}});
    };
    if (!m_order->pickupNo.isEmpty())
        tag(QStringLiteral("取餐号 ") + m_order->pickupNo, Tone::Primary);
    // A room service order shows its room and delivery state, and the room charge tag appears only
    // on orders that are not room service.
    if (m_order->isRoomService()) {
        tag(QStringLiteral("房号 ") + m_order->roomName, Tone::Primary);
        if (!m_order->deliveryStatusZh().isEmpty())
            tag(m_order->deliveryStatusZh(), Tone::Warning);
    } else if (m_order->chargeToRoom) {
        tag(QStringLiteral("已挂房账"), Tone::Primary);
    }
    return list;
}

QVariantList OrderPaneModel::_headerButtons() const
{
    return m_order ? toVariantList(headerButtons(*m_order, m_admin)) : QVariantList{};
}

QString OrderPaneModel::peopleText() const
{
    return m_order ? QString::number(m_order->peopleCount) + QStringLiteral(" 人") : QString();
}

QString OrderPaneModel::remarkText() const
{
    // remarkEmpty() is also true without an order, so m_order is dereferenced only when it is set.
    return remarkEmpty() ? QStringLiteral("加备注") : m_order->remark;
}

bool OrderPaneModel::remarkEmpty() const
{
    return !m_order || m_order->remark.isEmpty();
}

bool OrderPaneModel::hasMember() const
{
    return m_order && m_order->member.has_value();
}

QString OrderPaneModel::memberName() const
{
    return hasMember() ? m_order->member->displayName : QString();
}

QString OrderPaneModel::memberLine() const
{
    if (!hasMember())
        return QString();
    // An empty level name stands for a member without a card, and the discount is then not
    // mentioned.
    if (m_order->member->levelName.isEmpty())
        return QStringLiteral("未开卡");
    return m_order->member->levelName + QStringLiteral(" · 已优惠 ") + Money::text(m_order->memberDiscountFee)
           + QStringLiteral(" 元");
}

bool OrderPaneModel::detachShown() const
{
    // A member can be taken off only while the order is pending or confirmed, the same statuses
    // that allow attaching one.
    return hasMember() && isOneOf(m_order->status, {"pending", "confirmed"});
}

bool OrderPaneModel::attachEnabled() const
{
    return m_order && isOneOf(m_order->status, {"pending", "confirmed"});
}

QString OrderPaneModel::memberLockLine() const
{
    // The line explains why no member can be attached, so it is empty once one is.
    if (!m_order || hasMember())
        return QString();
    const std::optional<QString> reason = m_order->memberLockReason();
    return reason ? *reason + QStringLiteral("（收款后无法补挂，请在下单后、收款前挂会员）") : QString();
}

QVariantList OrderPaneModel::_totals() const
{
    QVariantList list;
    if (!m_order)
        return list;
    for (const TotalsLine &line : totalsLines(*m_order))
        list.append(QVariantMap{{QStringLiteral("label"), line.label},
                                {QStringLiteral("amount"), line.amount},
                                {QStringLiteral("emphasised"), line.emphasised},
                                {QStringLiteral("tone"), QVariant::fromValue(line.tone)}});
    return list;
}

QVariantList OrderPaneModel::_featureButtons() const
{
    // Takes the optional itself, since featureButtons handles a missing order; its neighbours
    // return an empty list instead.
    return toVariantList(featureButtons(m_order, m_features, m_admin));
}

QVariantList OrderPaneModel::_bottomButtons() const
{
    return m_order ? toVariantList(bottomButtons(*m_order, m_admin)) : QVariantList{};
}
