// Flash-sale requests: exact method, path, query and body (times in the back-end's form), and the
// strict reading of the events.

#include "data/repositories/seckill_event_repository.h"

#include "repository_rig.h"

#include <QJsonArray>
#include <QTest>

using Repo = SeckillEventRepository;
using Op = RepositoryOp<Repo>;
// Lets Op travel in a QVariant, which Qt Test requires of custom types in data columns. The macro
// has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(Op)

class TestSeckillEventRepository : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with operations() by the _data suffix and runs it first, so renaming
    // one without the other leaves the test without its rows.
    void operations_data();
    // Runs once per row added by operations_data().
    void operations() { checkRepositoryRow<Repo>(); }
};

namespace {

const QString kEvents = QStringLiteral("/api/merchant/canteen/v1/seckill_events");

// Reduces an event to its id and status, such as "event 5 pending". Other fields of the answer are
// therefore not compared by the create, update and disable rows.
QString eventText(const SeckillEvent &event)
{
    return QStringLiteral("event %1 %2").arg(event.id).arg(event.status);
}

// Builds a date and time in Qt's default local time. Seconds default to 0; rows that pass others
// do so to show that they are not sent.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

void TestSeckillEventRepository::operations_data()
{
    addRepositoryColumns<Repo>();

    // Joins the ids in list order, so the expected text checks both which entries were kept and
    // their sequence.
    const Op events{[](Repo &r) -> QCoro::Task<QString> {
        const QList<SeckillEvent> list = co_await r.events();
        QStringList ids;
        for (const SeckillEvent &event : list)
            ids.append(QString::number(event.id));
        co_return QStringLiteral("events %1").arg(ids.join(u','));
    }};
    // The bare 3 between the two objects is dropped without failing the list, which gives "5,6".
    // The total of 9 does not affect the result.
    addRepositoryRow("events: page size under \"size\", entries that are not objects passed over", events, "GET",
                     kEvents,
                     FakeAnswer::json(QJsonObject{
                         {"data", QJsonArray{QJsonObject{{"id", 5}}, 3, QJsonObject{{"id", 6}}}}, {"total", 9}}),
                     "page=1&size=50", {}, QStringLiteral("events 5,6"));
    // Unlike an entry that is not an object, an object with a badly typed id fails the whole call:
    // "5" is not converted to 5.
    addRepositoryRow("events: an event with a numeric text id is malformed", events, "GET", kEvents,
                     FakeAnswer::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "5"}}}}}), "page=1&size=50",
                     {}, QStringLiteral("ModelReadError"));

    // The end time carries 59 seconds, yet the body expects 21:30:00: seconds are cut off, not
    // rounded up to 21:31.
    const Op create{[](Repo &r) -> QCoro::Task<QString> {
        co_return eventText(co_await r.create(21, 9.9, 50, 2, at(2026, 12, 1, 9, 0), at(2026, 12, 1, 21, 30, 59)));
    }};
    // Two adjacent raw literals form one string. Key order and spacing count, because the body is
    // compared as exact text.
    const QByteArray createBody(R"({"seckill_event":{"target_id":21,"seckill_price":9.9,"stock":50,"per_user_limit":2,)"
                                R"("start_time":"2026-12-01 09:00:00","end_time":"2026-12-01 21:30:00"}})");
    addRepositoryRow("create: times with seconds 00", create, "POST", kEvents,
                     FakeAnswer::ok(QJsonObject{{"id", 5}, {"status", "pending"}}), {}, createBody,
                     QStringLiteral("event 5 pending"));
    addRepositoryRow("create: an event with a numeric text id is malformed", create, "POST", kEvents,
                     FakeAnswer::ok(QJsonObject{{"id", "5"}}), {}, createBody, QStringLiteral("ModelReadError"));
    addRepositoryRow("create: null data is malformed", create, "POST", kEvents, FakeAnswer::ok(), {}, createBody,
                     QStringLiteral("ModelReadError"));
    // Year 999 must go out as "999", not "0999", and 07:03:41 as 07:03:00. The answer has no
    // status, so the expected "pending" is the value used when that field is absent.
    const Op createOld{[](Repo &r) -> QCoro::Task<QString> {
        co_return eventText(co_await r.create(21, 10, 5, 1, at(999, 1, 5, 7, 3, 41), at(999, 1, 5, 8, 0)));
    }};
    addRepositoryRow("create: a year below 1000 without leading zeros, a whole price as 10.0", createOld, "POST",
                     kEvents, FakeAnswer::ok(QJsonObject{{"id", 6}}), {},
                     R"({"seckill_event":{"target_id":21,"seckill_price":10.0,"stock":5,"per_user_limit":1,)"
                     R"("start_time":"999-01-05 07:03:00","end_time":"999-01-05 08:00:00"}})",
                     QStringLiteral("event 6 pending"));

    // The fields are set in a different order from the expected body, so the row fails if output
    // follows assignment order. It also shows dishId going out as target_id and the whole price 8
    // as 8.0.
    const Op updateAll{[](Repo &r) -> QCoro::Task<QString> {
        SeckillEventChanges changes;
        changes.status = QStringLiteral("active");
        changes.endTime = at(2026, 3, 9, 8, 5, 41);
        changes.stock = 80;
        changes.seckillPrice = 8;
        changes.dishId = 22;
        changes.perUserLimit = 3;
        changes.startTime = at(2026, 3, 1, 0, 0);
        co_return eventText(co_await r.update(7, changes));
    }};
    addRepositoryRow("update: given fields in their fixed order", updateAll, "PUT", kEvents + QStringLiteral("/7"),
                     FakeAnswer::ok(QJsonObject{{"id", 7}, {"status", "active"}}), {},
                     R"({"seckill_event":{"target_id":22,"seckill_price":8.0,"stock":80,"per_user_limit":3,)"
                     R"("start_time":"2026-03-01 00:00:00","end_time":"2026-03-09 08:05:00","status":"active"}})",
                     QStringLiteral("event 7 active"));
    // A stock of 0 is a given value, not an unset one, so it must reach the body while the
    // untouched fields stay out.
    const Op updateStock{[](Repo &r) -> QCoro::Task<QString> {
        SeckillEventChanges changes;
        changes.stock = 0;
        co_return eventText(co_await r.update(7, changes));
    }};
    addRepositoryRow("update: only what is given, 0 included", updateStock, "PUT", kEvents + QStringLiteral("/7"),
                     FakeAnswer::ok(QJsonObject{{"id", 7}, {"status", "finished"}}), {},
                     R"({"seckill_event":{"stock":0}})", QStringLiteral("event 7 finished"));
    // Disabling uses the same PUT path as update, with a body that holds just the status.
    const Op disable{[](Repo &r) -> QCoro::Task<QString> { co_return eventText(co_await r.disable(7)); }};
    addRepositoryRow("disable: status only", disable, "PUT", kEvents + QStringLiteral("/7"),
                     FakeAnswer::ok(QJsonObject{{"id", 7}, {"status", "disabled"}}), {},
                     R"({"seckill_event":{"status":"disabled"}})", QStringLiteral("event 7 disabled"));
    // An empty list is not accepted as an event, even though the request itself succeeded.
    addRepositoryRow("disable: a list as data is malformed", disable, "PUT", kEvents + QStringLiteral("/7"),
                     FakeAnswer::ok(QJsonArray{}), {}, R"({"seckill_event":{"status":"disabled"}})",
                     QStringLiteral("ModelReadError"));
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSeckillEventRepository)
#include "tst_seckill_event_repository.moc"
