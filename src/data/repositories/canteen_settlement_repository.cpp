/*
 * Handles the daily report, refunds and the cash shift: amounts go out through BodyValue::money,
 * and each answer must hold an object in "data". A shift is opened with openShift and closed with
 * closeShift, which needs the shift's id from the caller because none is kept here.
 */
#include "data/repositories/canteen_settlement_repository.h"

#include "core/api/api_client.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

namespace {

// Shared by openShift and closeShift. Absent and blank notes both leave the key out; " till short
// " is sent as "till short".
void addNotes(JsonBody &body, const std::optional<QString> &notes)
{
    if (const auto text = notes ? trimmedText(*notes) : std::nullopt)
        body.set(QStringLiteral("notes"), *text);
}

} // namespace

CanteenSettlementRepository::CanteenSettlementRepository(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

QCoro::Task<DailyReport> CanteenSettlementRepository::dailyReport(std::optional<QString> date)
{
    ApiQuery query;
    // An empty date counts as no date, so the request then names no day.
    if (date && !date->isEmpty())
        query.add(QStringLiteral("date"), *date);
    const QJsonValue data = co_await m_api->getData(canteenPath(QStringLiteral("/reports/daily")), query);
    co_return DailyReport::fromJson(requireObject(data, QStringLiteral("dailyReport")));
}

QCoro::Task<RefundResult> CanteenSettlementRepository::refund(qint64 orderId, double amount)
{
    JsonBody body;
    body.set(QStringLiteral("amount"), BodyValue::money(amount));
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/refund")), body);
    // This read follows the back-end's answer, so a ModelReadError does not prove that no refund
    // was made.
    co_return RefundResult::fromJson(requireObject(data, QStringLiteral("refund")));
}

QCoro::Task<CurrentShift> CanteenSettlementRepository::currentShift()
{
    const QJsonValue data = co_await m_api->getData(canteenPath(QStringLiteral("/shift_records/current")));
    co_return CurrentShift::fromJson(requireObject(data, QStringLiteral("currentShift")));
}

QCoro::Task<ShiftRecord> CanteenSettlementRepository::openShift(double openingCash, std::optional<QString> notes)
{
    JsonBody body;
    body.set(QStringLiteral("opening_cash"), BodyValue::money(openingCash));
    addNotes(body, notes);
    const QJsonValue data = co_await m_api->postData(canteenPath(QStringLiteral("/shift_records")), body);
    const QJsonObject answer = requireObject(data, QStringLiteral("openShift"));
    // The record sits one level down, in "shift" inside "data", and both levels must be objects;
    // the label tells which one failed.
    co_return ShiftRecord::fromJson(requireObject(answer.value(u"shift"), QStringLiteral("openShift \"shift\"")));
}

QCoro::Task<CurrentShift> CanteenSettlementRepository::closeShift(qint64 shiftId, double closingCash,
                                                                  std::optional<QString> notes)
{
    JsonBody body;
    body.set(QStringLiteral("closing_cash"), BodyValue::money(closingCash));
    addNotes(body, notes);
    const QJsonValue data = co_await m_api->postData(
        canteenPath(QStringLiteral("/shift_records/") + QString::number(shiftId) + QStringLiteral("/close")), body);
    // Unlike openShift, the result is read straight from "data", in the same type that
    // currentShift gives.
    co_return CurrentShift::fromJson(requireObject(data, QStringLiteral("closeShift")));
}
