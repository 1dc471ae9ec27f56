#pragma once

#include "data/models/dish.h"
#include "data/models/seckill_event.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CanteenRepository;
class Clock;
class SeckillEventRepository;

// What the flash-sale sheet shows: the shop's events, and while `editing` the editor's dish,
// times and the event being changed.
struct SeckillManageState
{
    Q_GADGET
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool submitting MEMBER submitting)
    Q_PROPERTY(bool editing MEMBER editing)
    Q_PROPERTY(bool loadingDishes MEMBER loadingDishes)

public:
    QList<SeckillEvent> events;
    bool loading = false;
    // A save or a status change runs.
    bool submitting = false;
    // The editor is shown in place of the list.
    bool editing = false;
    // The event being edited; none for a new one.
    std::optional<qint64> editingId;
    QList<Dish> dishes;
    bool loadingDishes = false;
    std::optional<qint64> dishId;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<QString> toast;

    // "3-09 08:05 ~ 3-16 08:05", or "未设置时间" while either end is missing.
    QString periodZh() const;
    // The entry of `dishes` with id `dishId`; none when it is not loaded.
    std::optional<Dish> pickedDish() const;
    // "新建秒杀活动" or "编辑秒杀活动".
    QString editorTitle() const;

    friend bool operator==(const SeckillManageState &, const SeckillManageState &) = default;
};

Q_DECLARE_METATYPE(SeckillManageState)

// The only writer of SeckillManageState: lists the shop's flash sales, creates and changes them,
// switches them off and on again. The list load and the dish load are numbered: only the latest
// answer of each writes. Only ApiException is caught; other errors pass.
class SeckillManageNotifier : public StateHolder<SeckillManageState>
{
    Q_OBJECT
public:
    // With clock null the editor's defaults come from appClock().
    SeckillManageNotifier(SeckillEventRepository *events, CanteenRepository *catalog, Clock *clock = nullptr,
                          QObject *parent = nullptr);
    ~SeckillManageNotifier() override;

    QCoro::Task<> load();
    // Opens the editor for the event (none: a new one), with start now and end seven days on when
    // the event has no time of its own, then loads the dishes.
    QCoro::Task<> openEditor(std::optional<SeckillEvent> event = std::nullopt);
    QCoro::Task<> loadDishes();
    void pickDish(const Dish &dish);
    void setStart(const QDateTime &time);
    void setEnd(const QDateTime &time);
    void closeEditor();
    // Checks, in order: dish, price, stock, both times, end after start; then creates or updates.
    QCoro::Task<bool> save(qint64 perUserLimit, qint64 stock, double seckillPrice);
    // Disables an event, or switches a disabled one on again, then reloads the list.
    QCoro::Task<> toggleStatus(SeckillEvent event);

private:
    QDateTime _now() const;

    SeckillEventRepository *m_events;
    CanteenRepository *m_catalog;
    Clock *m_clock;
    RequestSerial m_loadSerial;
    RequestSerial m_dishSerial;
};

// Registry entry: one holder per signed-in session, over the repository entries.
SeckillManageNotifier *seckillManageProvider();
