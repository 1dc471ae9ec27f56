#pragma once

#include "core/api/api_list.h"
#include "data/models/seckill_event.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// The fields of a flash-sale event to change; only those given are sent.
struct SeckillEventChanges
{
    std::optional<qint64> dishId;
    std::optional<double> seckillPrice;
    std::optional<qint64> stock;
    std::optional<qint64> perUserLimit;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    // "active" switches a disabled event on again, "disabled" off.
    std::optional<QString> status;
};

// Flash-sale events. Each method is one request through the client. Events read strictly: an
// event with a field of the wrong JSON kind is a ModelReadError.
class SeckillEventRepository : public QObject
{
    Q_OBJECT
public:
    explicit SeckillEventRepository(ApiClient *api, QObject *parent = nullptr);

    ApiClient *api() const { return m_api; }

    // The first 50 events; entries that are not objects are passed over.
    QCoro::Task<QList<SeckillEvent>> events();
    QCoro::Task<SeckillEvent> create(qint64 dishId, double seckillPrice, qint64 stock, qint64 perUserLimit,
                                     QDateTime startTime, QDateTime endTime);
    QCoro::Task<SeckillEvent> update(qint64 id, SeckillEventChanges changes);
    // update(id) with status "disabled".
    QCoro::Task<SeckillEvent> disable(qint64 id);

    // A flash-sale time as the back-end takes it, in local time, seconds always 00:
    // "2026-03-09 08:05:00" (the year without leading zeros).
    static QString _stamp(const QDateTime &time);

private:
    static QString _two(int number);

    ApiClient *m_api;
};
