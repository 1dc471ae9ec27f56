#include "state/pos_lines.h"

#include "state/pos_notifier.h"
#include "state/pos_tables.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"

PosLines::PosLines(PosNotifier &pos)
    : PosArea(pos)
{
}

QCoro::Task<> PosLines::addDish(Dish dish, QList<qint64> attributeValueIds, QList<ComboSelection> comboSelections)
{
    if (const std::optional<QString> reason = _state().addDishBlockedReason()) {
        _toast(*reason);
        co_return;
    }
    // One operation for the cashier: `busy` stays on from opening the takeaway order to the line.
    // On an order already open busy goes on just after the line's request has left, in the same
    // step, so the request does not wait for the screens to dim.
    std::optional<Run> run;
    const bool openedHere = !_state().order;
    if (openedHere) {
        run.emplace(_busyRun());
        const std::optional<std::optional<DishOrder>> opened = co_await (*run)(_pos().tables().openPickup());
        if (!opened || !*opened)
            co_return;
    }
    if (!_state().order)
        co_return;
    const DishOrder order = *_state().order;
    QCoro::Task<> adding = _repositories().orders->addItem(order.id, order.diningTableId, dish.id, attributeValueIds,
                                                           comboSelections, order.lockVersion, 1);
    if (!run)
        run.emplace(_busyRun());

    try {
        std::optional<ApiException> failure;
        bool stale = false;
        try {
            co_await std::move(adding);
        } catch (const ApiException &e) {
            stale = e.code() == kStaleLockVersion;
            failure = e;
        }
        // Asked once for the line and its refusal alike: the refusal passes through any wait.
        if (!run->holds())
            co_return;
        if (failure && !stale) {
            if (openedHere)
                _toast(QStringLiteral("外带单已开，但「%1」没加上：").arg(dish.name) + failure->message());
            else
                co_await _afterRefusal(order.id, *failure);
            co_return;
        }
        const ToastOf said = [stale, openedHere,
                              dishName = dish.name](const DishOrder &fresh) -> std::optional<QString> {
            if (stale)
                return QStringLiteral("这张单刚被其他终端改过，已刷新，请重新加菜");
            if (!openedHere)
                return std::nullopt;
            QString opened = QStringLiteral("已开外带单");
            if (!fresh.pickupNo.isEmpty())
                opened += QStringLiteral("（取餐号 ") + fresh.pickupNo + QStringLiteral("）");
            return opened + QStringLiteral("，已加入「") + dishName + QStringLiteral("」");
        };
        // The new line and the end of busy are drawn in one go.
        co_await _showOrderAgain(order.id, said, &*run);
    } catch (...) {
        run->failed();
    }
}

QCoro::Task<> PosLines::changeQuantity(DishOrderItem item, int change)
{
    if (!_state().order || !_state().order->canEditDishes())
        co_return;
    if (item.attributeValueIds.isEmpty()) {
        for (const Dish &dish : _state().dishes) {
            if (dish.id != item.dishId)
                continue;
            if (!dish.specGroups().isEmpty()) {
                _toast(QStringLiteral("「%1」这行没有规格信息，请删除后重新选择规格").arg(item.dishName));
                co_return;
            }
            break;
        }
    }
    if (item.isCombo() && !item.canRestoreComboSelection()) {
        _toast(QStringLiteral("「%1」这行没有套餐选择信息，请删除后重新选择套餐").arg(item.dishName));
        co_return;
    }

    const DishOrder order = *_state().order;
    const qint64 remaining = item.quantity + change;
    CanteenOrderRepository *orders = _repositories().orders;
    // As for a new dish: the request leaves first, busy goes on in the same step.
    QCoro::Task<> first = change > 0
                              ? orders->addItem(order.id, order.diningTableId, item.dishId, item.attributeValueIds,
                                                item.comboSelections(), std::nullopt, change)
                              : orders->removeItem(item.id);
    Run run = _busyRun();
    try {
        std::optional<ApiException> refusal;
        try {
            co_await std::move(first);
        } catch (const ApiException &e) {
            refusal = e;
        }
        // Asked once for the change and its refusal alike: the refusal passes through any wait.
        if (!run.holds())
            co_return;
        if (refusal) {
            co_await _afterRefusal(order.id, *refusal);
            co_return;
        }
        if (change < 0) {
            if (remaining > 0) {
                // The line is gone now; if adding it back fails, say so plainly and show the
                // order as it is. Nothing is added back on the cashier's behalf.
                std::optional<QString> failure;
                try {
                    co_await orders->addItem(order.id, order.diningTableId, item.dishId, item.attributeValueIds,
                                             item.comboSelections(), std::nullopt, int(remaining));
                } catch (const ApiException &e) {
                    failure = e.message();
                }
                // Likewise for the line added back.
                if (!run.holds())
                    co_return;
                if (failure) {
                    const QString text = QStringLiteral("「%1」已删除，但改成 %2 份没加上：%3，请重新加菜")
                                             .arg(item.dishName, QString::number(remaining), *failure);
                    std::optional<DishOrder> fresh;
                    try {
                        fresh = co_await _readOrder(order.id);
                    } catch (const ApiException &) {
                        // The message above matters more than the re-read's; the order stays shown.
                    } catch (const ModelReadError &) {
                    }
                    // The message is said after a failed re-read too: the run is asked, not waited
                    // through.
                    if (!run.holds())
                        co_return;
                    _update(
                        [&](PosState &s) {
                            if (fresh)
                                s.order = fresh;
                        },
                        text);
                    co_return;
                }
            }
        }
        // Every way here asked the run after its last wait.
        co_await _showOrderAgain(order.id, std::nullopt, &run);
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosLines::removeItem(DishOrderItem item)
{
    if (!_state().order)
        co_return;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    try {
        std::optional<ApiException> refusal;
        try {
            co_await _repositories().orders->removeItem(item.id);
        } catch (const ApiException &e) {
            refusal = e;
        }
        // Asked once for the removal and its refusal alike: the refusal passes through any wait.
        if (!run.holds())
            co_return;
        if (refusal) {
            co_await _afterRefusal(orderId, *refusal);
            co_return;
        }
        const QString text = QStringLiteral("已删除 ") + item.dishName;
        co_await _showOrderAgain(orderId, text);
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosLines::cancelItem(DishOrderItem item)
{
    if (!_state().order)
        co_return;
    const DishOrder order = *_state().order;
    const Run run = _busyRun();
    try {
        std::optional<ApiException> refusal;
        try {
            if (order.isCheckouted())
                co_await _repositories().orders->returnItem(item.id);
            else
                co_await _repositories().orders->cancelItem(item.id);
        } catch (const ApiException &e) {
            refusal = e;
        }
        // Asked once for the return and its refusal alike: the refusal passes through any wait.
        if (!run.holds())
            co_return;
        if (refusal) {
            co_await _afterRefusal(order.id, *refusal);
            co_return;
        }
        const QString text = QStringLiteral("已退菜：") + item.dishName;
        co_await _showOrderAgain(order.id, text);
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosLines::reprintKitchenItem(DishOrderItem item)
{
    const Run run = _busyRun();
    try {
        if (co_await run(_repositories().orders->reprintKitchenItem(item.id)))
            _toast(QStringLiteral("已补打「%1」厨单").arg(item.dishName));
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosLines::toggleSoldOut(Dish dish)
{
    const Run run = _busyRun();
    try {
        const std::optional<bool> answer = co_await run(_repositories().orders->toggleDishSoldOut(dish.id));
        if (!answer)
            co_return;
        const bool soldOut = *answer;
        const QString text =
            soldOut ? QStringLiteral("「%1」已沽清").arg(dish.name) : QStringLiteral("「%1」已取消沽清").arg(dish.name);
        _update(
            [&](PosState &s) {
                QList<Dish> dishes;
                dishes.reserve(s.dishes.size());
                for (const Dish &d : std::as_const(s.dishes))
                    dishes.append(d.id == dish.id ? d.copyWith(soldOut) : d);
                s.dishes = std::move(dishes);
            },
            text);
    } catch (...) {
        run.failed();
    }
}

void PosLines::searchDishes(const QString &text)
{
    _update([&](PosState &s) { s.dishKeyword = text; });
}

void PosLines::filterDishesByCategory(std::optional<qint64> categoryId)
{
    _update([&](PosState &s) { s.dishCategoryId = categoryId; });
}
