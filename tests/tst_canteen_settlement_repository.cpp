// Daily report, refund and shift requests: exact method, path, query and body, and the reading
// of the answer, including "data" that is not an object.

#include "data/repositories/canteen_settlement_repository.h"

#include "repository_rig.h"

#include <QJsonArray>
#include <QTest>

using Repo = CanteenSettlementRepository;
using Op = RepositoryOp<Repo>;
// An Op is carried as a value in the test's data table, and QtTest stores table values by meta
// type.
Q_DECLARE_METATYPE(Op)

class TestCanteenSettlementRepository : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    // QtTest pairs this slot with operations_data() by name and runs it once for each row added
    // there.
    void operations() { checkRepositoryRow<Repo>(); }
};

namespace {

// Written out here rather than taken from the repository, so a path changed there fails these
// rows.
const QString kBase = QStringLiteral("/api/merchant/canteen/v1");

Op reportOf(std::optional<QString> date)
{
    // The date is captured by value because the task runs after reportOf() has returned. Captures
    // of a coroutine lambda live in the closure, not in the coroutine frame, so the Op has to
    // outlive its task.
    return Op{[date](Repo &r) -> QCoro::Task<QString> {
        const DailyReport report = co_await r.dailyReport(date);
        co_return QStringLiteral("report %1, %2 orders").arg(report.date).arg(report.summary.orderCount);
    }};
}

// Writes the flag and the shift separately, so an answer where they differ stays visible: false
// with shift 4 gives "no shift 4".
QString shiftText(const CurrentShift &current)
{
    return QStringLiteral("%1 shift %2")
        .arg(current.hasActiveShift ? QStringLiteral("active") : QStringLiteral("no"))
        .arg(current.shift ? QString::number(current.shift->id) : QStringLiteral("none"));
}

} // namespace

void TestCanteenSettlementRepository::operations_data()
{
    addRepositoryColumns<Repo>();
    const QString daily = kBase + QStringLiteral("/reports/daily");
    // The date differs from the 2026-12-05 asked for below, which proves that the result shows the
    // answer's date and not an echo of the argument.
    const QJsonObject report{{"date", "2026-12-15"}, {"summary", QJsonObject{{"order_count", 31}}}};

    addRepositoryRow("dailyReport: a date, never with the sub-shop", reportOf(QStringLiteral("2026-12-05")), "GET",
                     daily, FakeAnswer::ok(report), "date=2026-12-05", {},
                     QStringLiteral("report 2026-12-15, 31 orders"));
    addRepositoryRow("dailyReport: none sends no date", reportOf(std::nullopt), "GET", daily, FakeAnswer::ok(report),
                     {}, {}, QStringLiteral("report 2026-12-15, 31 orders"));
    // A present but empty string has to behave like nullopt: no "date=" with an empty value in the
    // query.
    addRepositoryRow("dailyReport: an empty date sends no date", reportOf(QString()), "GET", daily,
                     FakeAnswer::ok(report), {}, {}, QStringLiteral("report 2026-12-15, 31 orders"));
    // An answer without data must fail the read instead of passing for a report with 0 orders.
    addRepositoryRow("dailyReport: null data is malformed", reportOf(std::nullopt), "GET", daily, FakeAnswer::ok(), {},
                     {}, QStringLiteral("ModelReadError"));

    // The 7 ends up in the path and the 20 in the body, so refundPath and the expected bodies
    // below have to change with them.
    const Op refund{[](Repo &r) -> QCoro::Task<QString> {
        const RefundResult result = co_await r.refund(7, 20);
        co_return QStringLiteral("refunded %1, wx %2").arg(result.refundAmount).arg(result.wxRefund);
    }};
    const QString refundPath = kBase + QStringLiteral("/dish_orders/7/refund");
    // The amount goes in as the integer 20 and must leave as 20.0. In the answer one sum is a
    // number and the other a string, and both are read.
    addRepositoryRow("refund: amount with a fraction part", refund, "POST", refundPath,
                     FakeAnswer::ok(QJsonObject{{"refund_amount", 20}, {"wx_refund", "12.5"}}), {},
                     R"({"amount":20.0})", QStringLiteral("refunded 20, wx 12.5"));
    // A refusal comes out as ApiException with the back-end's message, apart from the
    // ModelReadError of an answer that can't be read.
    addRepositoryRow("refund: the back-end's refusal", refund, "POST", refundPath,
                     FakeAnswer::envelope(1, "超出可退金额"), {}, R"({"amount":20.0})",
                     QStringLiteral("ApiException: 超出可退金额"));
    addRepositoryRow("refund: a number as data is malformed", refund, "POST", refundPath, FakeAnswer::ok(20), {},
                     R"({"amount":20.0})", QStringLiteral("ModelReadError"));

    const Op current{[](Repo &r) -> QCoro::Task<QString> { co_return shiftText(co_await r.currentShift()); }};
    const QString currentPath = kBase + QStringLiteral("/shift_records/current");
    addRepositoryRow("currentShift", current, "GET", currentPath,
                     FakeAnswer::ok(QJsonObject{{"has_active_shift", true}, {"shift", QJsonObject{{"id", 3}}}}), {}, {},
                     QStringLiteral("active shift 3"));
    // An explicit null shift is a valid answer here, unlike in openShift, where the shift object
    // is required.
    addRepositoryRow("currentShift: no shift", current, "GET", currentPath,
                     FakeAnswer::ok(QJsonObject{{"has_active_shift", false}, {"shift", QJsonValue::Null}}), {}, {},
                     QStringLiteral("no shift none"));

    const QString shifts = kBase + QStringLiteral("/shift_records");
    const Op openBlank{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("shift %1").arg((co_await r.openShift(200, QStringLiteral("   "))).id);
    }};
    // The three spaces count as no note, so the body has no "notes" key at all, not an empty one.
    addRepositoryRow("openShift: float 200.0, a blank note left out", openBlank, "POST", shifts,
                     FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 4}, {"status", "open"}}}}), {},
                     R"({"opening_cash":200.0})", QStringLiteral("shift 4"));
    const Op openNote{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("shift %1").arg((co_await r.openShift(150.5, QStringLiteral(" 早班 "))).id);
    }};
    addRepositoryRow("openShift: the note trimmed", openNote, "POST", shifts,
                     FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 4}}}}), {},
                     R"({"opening_cash":150.5,"notes":"早班"})", QStringLiteral("shift 4"));
    // The id lies at the top level instead of under "shift", and it must not be taken for the
    // shift's own.
    addRepositoryRow("openShift: a missing shift object is malformed", openNote, "POST", shifts,
                     FakeAnswer::ok(QJsonObject{{"id", 4}}), {}, R"({"opening_cash":150.5,"notes":"早班"})",
                     QStringLiteral("ModelReadError"));
    addRepositoryRow("openShift: null data is malformed", openNote, "POST", shifts, FakeAnswer::ok(), {},
                     R"({"opening_cash":150.5,"notes":"早班"})", QStringLiteral("ModelReadError"));

    const Op close{
        [](Repo &r) -> QCoro::Task<QString> { co_return shiftText(co_await r.closeShift(4, 1230, std::nullopt)); }};
    // The closed shift still comes back although none is active any more, hence "no shift 4".
    addRepositoryRow("closeShift: counted cash, no note", close, "POST", shifts + QStringLiteral("/4/close"),
                     FakeAnswer::ok(QJsonObject{{"has_active_shift", false}, {"shift", QJsonObject{{"id", 4}}}}), {},
                     R"({"closing_cash":1230.0})", QStringLiteral("no shift 4"));
    // 0.1 has no exact binary form; the body must still say 0.1, without trailing digits.
    const Op closeNote{[](Repo &r) -> QCoro::Task<QString> {
        co_return shiftText(co_await r.closeShift(4, 0.1, QStringLiteral("差 2 元")));
    }};
    // An empty object is readable: the absent flag counts as false and the absent shift as none.
    addRepositoryRow("closeShift: with a note", closeNote, "POST", shifts + QStringLiteral("/4/close"),
                     FakeAnswer::ok(QJsonObject{}), {}, R"({"closing_cash":0.1,"notes":"差 2 元"})",
                     QStringLiteral("no shift none"));
}

QTEST_GUILESS_MAIN(TestCanteenSettlementRepository)
#include "tst_canteen_settlement_repository.moc"
