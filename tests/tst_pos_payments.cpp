/*
 * Runs PosPayments against a scripted back-end: cash, scanner-gun and QR-code payments, refunds,
 * discounts, round-off and revoked records. The recurring question is what the desk knows after a
 * write. A refusal, a success and an outcome nobody can tell are kept apart, because taking money
 * twice is the mistake to prevent. WeChat payments leave a note in the SessionStore before they
 * are sent, and checkPendingPayments() later settles such notes, asks the cashier or blocks a new
 * charge; pendingChecked() drops them once the cashier has looked. Special note stores make
 * storage fail or stall at a chosen write, and some tests destroy the workbench in the middle of
 * an operation.
 */
#include "manual_clock.h"
#include "pos_rig.h"
#include "state/pos_orders.h"
#include "state/pos_payments.h"

#include "core/platform/file_note_store.h"
#include "core/platform/memory_secure_store.h"
#include "core/registry/registry.h"
#include "core/storage/session_store.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <QCoro/QCoroSignal>

#include <limits>
#include <memory>

using namespace PosPaths;

// Registers the optionals with Qt's meta-type system so that they can be columns of the discount
// and round-off tables, where an empty optional means that the reduction is taken off. The macro
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The workbench started afresh over the notes in storage, as after a restart (restarted reads
// them and must outlive it), with order 40 open.
void restartOnOrder40(PosRig &rig, SessionStore &restarted)
{
    // Same back-end and storage as the rig, with only the session store swapped, so whatever the
    // new workbench knows about earlier payments comes from the stored notes.
    PosRepositories repositories = rig.repositories();
    repositories.session = &restarted;
    // The boot answers must be queued before the notifier exists, as its boot asks for them.
    // Assigning to rig.pos then destroys the earlier workbench.
    rig.queueBoot();
    rig.pos = std::make_unique<PosNotifier>(repositories);
    rig.waitBooted();
    // Drops the boot's requests, so rig.log() starts with what the test itself causes. Callers
    // queue their own answers after this function.
    rig.backend.clear();
    rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
}

// A scan payment answer with the given status. The message is the same for any status, so a test
// can see it passed through unchanged, even next to success. Record 77 is the number the notes and
// the messages to the cashier are expected to carry.
QJsonObject scanAnswer(const QString &status, qint64 recordId = 77)
{
    return {{"pay_record_id", recordId}, {"pay_record_status", status}, {"message", "用户支付中"}};
}

// Note storage whose writes fail once the given number have gone through, as on a full disk; or
// whose reads fail as well.
class FailingNotes : public MemorySecureStore
{
public:
    // writesLeft counts the writes that still succeed: 0 fails from the first one, 1 lets one
    // through and fails from the second.
    explicit FailingNotes(int writesLeft, bool readsFail = false)
        : m_writesLeft(writesLeft)
        , m_readsFail(readsFail)
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Being inside a coroutine, the throw does not leave the call itself; it is kept in the
        // task and raised where the task is awaited.
        if (m_readsFail)
            throw SecureStoreError("the note file could not be opened");
        co_return co_await MemorySecureStore::read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        // The counter is compared before it is lowered. Starting from 1, the first write sees 1
        // and passes, the second sees 0 and fails, and later ones see negative values and go on
        // failing. Removals are not overridden and do not count.
        if (m_writesLeft-- <= 0)
            throw SecureStoreError("no space left on the device");
        co_await MemorySecureStore::write(key, value);
    }

private:
    int m_writesLeft;
    bool m_readsFail;
};

// Note storage as slow as a keychain: once held, each write (or removal) waits until the test
// lets it through.
class HeldNotes : public QObject, public MemorySecureStore
{
    Q_OBJECT
public:
    QCoro::Task<> write(QString key, QString value) override
    {
        // The turn comes before the real write, so while a write is held nothing of it is in the
        // store yet.
        co_await _turn();
        co_await MemorySecureStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        // Removals take a turn as well, so in the tests the dropping of a note is counted in
        // started() next to the writes.
        co_await _turn();
        co_await MemorySecureStore::remove(key);
    }
    // Holding stays on once set: letThrough() releases what is waiting at that moment, and the
    // next write waits again. Notes a test needs beforehand must be written before this call.
    void hold() { m_holding = true; }
    // The writes that started while held.
    int started() const { return m_started; }
    void letThrough() { emit opened(); }

signals:
    void opened();

private:
    // The shared gate of write() and remove(). It returns at once until hold() is called, and from
    // then on suspends its caller until the next opened().
    QCoro::Task<> _turn()
    {
        if (!m_holding)
            co_return;
        // Counted before the wait, with no return to the event loop in between. A test that sees
        // started() reach a number can therefore call letThrough() knowing that the write is
        // already listening for the signal.
        ++m_started;
        co_await qCoro(this, &HeldNotes::opened);
    }

    bool m_holding = false;
    int m_started = 0;
};

// The rig's workbench over its own session store with the given notes, order 40 current.
struct NotedRig : PosRig
{
    // The session store under test. It is public so that a test can write and read notes directly,
    // past the workbench.
    std::unique_ptr<SessionStore> desk;
    // Used in place of started(): it boots a workbench over desk instead of the rig's own session.
    // The store for the notes is passed as a bare pointer and has to stay alive for as long as the
    // workbench and desk use it.
    void begin(SecureStore *notes)
    {
        desk = std::make_unique<SessionStore>(&storage, notes);
        PosRepositories with = repositories();
        with.session = desk.get();
        queueBoot();
        pos = std::make_unique<PosNotifier>(with);
        waitBooted();
        backend.clear();
        // Order 40 owes 20, the same amount the tests charge, so a note about an unanswered
        // payment cannot be settled merely because nothing is owed.
        adopt(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 20}}));
    }
};

// One of the writes on order 40 (current or not) that re-read it afterwards.
QCoro::Task<bool> writeOnOrder40(PosNotifier *pos, QString action)
{
    // Brings three writes with different results down to one bool: a refund succeeded if it has a
    // value, the others say so themselves. An action that is neither refund nor revoke reopens the
    // order. The action is taken by value, so the coroutine keeps its own copy across its
    // suspensions.
    if (action == "refund")
        co_return (co_await pos->payments().refundOrder(40, 8)).has_value();
    if (action == "revoke")
        co_return co_await pos->payments().deletePayRecord(40, 9);
    co_return co_await pos->orders().returnToOrder(40);
}

// Runs the task and keeps what it answered (waitForFailure() says whether it raised instead).
template<typename T> QCoro::Task<> keepInto(QCoro::Task<T> task, std::optional<T> *into)
{
    *into = co_await std::move(task);
}

} // namespace

// Qt Test pairs each _data slot with the test of the same name and runs that test once per row.
// Workbenches, notes and clocks are local to each run.
class PosPaymentsTest : public QObject
{
    Q_OBJECT
private slots:
    // The expected log shows the class of outcome: four requests when the money is in, two when
    // the order must be looked at again, none when the desk refuses by itself. The toast must
    // match the class, since the cashier decides from it whether to charge again.
    void pay_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        QTest::newRow("paid: order, tables and held orders read again")
            << "confirmed" << FakeAnswer::ok()
            << QStringList{"POST /dish_order_pay_records", "GET /dish_orders/40", "GET /dining_tables",
                           "GET /dish_orders"}
            << "收款 12.00 元成功";
        QTest::newRow("checked-out orders still take money")
            << "checkouted" << FakeAnswer::ok()
            << QStringList{"POST /dish_order_pay_records", "GET /dish_orders/40", "GET /dining_tables",
                           "GET /dish_orders"}
            << "收款 12.00 元成功";
        // After a refusal or a missing answer just the order is read. Tables and held orders are
        // left alone, because no payment is known to have changed them.
        const QStringList reread{"POST /dish_order_pay_records", "GET /dish_orders/40"};
        QTest::newRow("back-end refusal: its message, and the pane shows the order as it is")
            << "pending" << FakeAnswer::envelope(1, "金额超出待收") << reread << "金额超出待收";
        // Shown when no business answer could be read. It tells the cashier to look at what has
        // been received before charging again, because the back-end may have booked the payment
        // although its answer was lost.
        const QString unknown = "没收到收款结果，已重新读取订单，请看「已收」再决定是否重收";
        QTest::newRow("connection dropped after the write: outcome unknown, order re-read")
            << "pending" << FakeAnswer::drop() << reread << unknown;
        // Status 200 alone proves nothing: an empty body, half a JSON object and a gateway's page
        // all lack the envelope that says whether the payment was taken, so they are treated like
        // a dropped connection.
        QTest::newRow("empty body: outcome unknown") << "pending" << FakeAnswer::raw(200, "") << reread << unknown;
        QTest::newRow("broken JSON: outcome unknown")
            << "pending" << FakeAnswer::raw(200, "{\"code\":0,") << reread << unknown;
        QTest::newRow("gateway's HTML page: outcome unknown")
            << "pending" << FakeAnswer::raw(502, "<html>Bad Gateway</html>") << reread << unknown;
        // Cancelled and refunded orders are refused from the status already in the pane, without a
        // request. A checked-out order is not, as the row above shows.
        QTest::newRow("cancelled order: refused before sending")
            << "cancel" << FakeAnswer::ok() << QStringList{} << "已取消的订单不能收款";
        QTest::newRow("refunded order: refused before sending")
            << "refunded" << FakeAnswer::ok() << QStringList{} << "已退款的订单不能收款";
    }
    void pay()
    {
        QFETCH(QString, status);
        QFETCH(FakeAnswer, answer);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // Without an order there is nothing to charge and the call ends silently, not even leaving
        // a toast.
        finish(rig.pos->payments().pay("cash", 12));
        QCOMPARE(rig.backend.requests().size(), 0); // no current order: silent
        QVERIFY(!rig.pos->state().toast);

        rig.adopt(PosJson::order(40, {{"status", status}}));
        rig.backend.enqueue("POST", payRecords, answer.after(60));
        rig.backend.enqueue("GET", order(40),
                            FakeAnswer::ok(PosJson::order(40, {{"not_pay", 0}, {"lock_version", 8}})));
        // Paid in full, the back-end moved the table on from 用餐中.
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{PosJson::table(1, "A1", "checkout")}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{PosJson::order(41)}));
        auto running = rig.pos->payments().pay("cash", 12);
        // Checked right after the call. Rows that send something are waiting on the POST, delayed
        // by 60 ms, with busy on; a payment the desk refuses by itself must not have left busy on.
        QCOMPARE(rig.pos->state().busy, !log.isEmpty());
        finish(std::move(running));
        QVERIFY(!rig.pos->state().busy);
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        // Four requests mark the rows where the payment went through. In the other rows the pane
        // must show lock version 8 if the order was read again, or the adopted 5 if the desk
        // refused before sending anything.
        if (log.size() == 4) {
            const QByteArray body = rig.backend.requests().at(0).body;
            // Compared as text, because a parsed number would no longer show whether it was
            // written as 12 or 12.0.
            QVERIFY2(body.contains("\"amount\":12.0"), body.constData());
            QCOMPARE(rig.backend.requests().at(0).json().value("payment_method").toString(), "cash");
            QCOMPARE(rig.backend.requests().at(0).json().value("dish_order_id").toInt(), 40);
            QCOMPARE(rig.pos->state().order->lockVersion, 8);
            // The held orders were empty for this rig's purposes until the reload; one entry shows
            // that the answer with order 41 was taken into the state.
            QCOMPARE(rig.pos->state().holds.size(), 1);
            QCOMPARE(rig.pos->state().tables.size(), 1);
            QCOMPARE(rig.pos->state().tables.at(0).status, QStringLiteral("checkout"));
        } else {
            // Whatever the write's fate, the pane shows the order as the back-end has it now.
            QCOMPARE(rig.pos->state().order->lockVersion, log.isEmpty() ? 5 : 8);
        }
    }

    // No business answer and the order cannot be read either: the cashier is told not to take
    // the money again before checking.
    void payOutcomeUnknownAndOrderUnreadable()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
        // An empty body twice: first the payment has no readable answer, then the order has none
        // either. With no fresh order to point at, the message must send the cashier to the
        // payment records instead of to 「已收」.
        rig.backend.enqueue("POST", payRecords, FakeAnswer::raw(200, ""));
        rig.backend.enqueue("GET", order(40), FakeAnswer::raw(200, ""));
        finish(rig.pos->payments().pay("cash", 1));
        QCOMPARE(rig.pos->state().toast,
                 QStringLiteral("没收到收款结果，订单也没能重新读取：请先到收款记录里核对，不要直接重收"));
        QVERIFY(!rig.pos->state().busy);
    }

    // The scanner gun's payment reports through its attempt only: no busy flag, no message.
    void scanPay_data()
    {
        // The columns follow the attempt handed back to the caller: a result with a status, or an
        // error text, plus a flag for an outcome nobody knows. The error column also decides
        // whether a result is expected, so a row fills either status or error.
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("unknown");
        // The log for an answer that settles the matter or leaves the customer still confirming:
        // the POST and nothing after it.
        const QStringList sent{"POST /dish_orders/40/scan_pay"};
        QTest::newRow("paid at once: order and held orders read again")
            << FakeAnswer::ok(scanAnswer("success")) << "success"
            << ""
            << QStringList{"POST /dish_orders/40/scan_pay", "GET /dish_orders/40", "GET /dining_tables",
                           "GET /dish_orders"}
            << false;
        QTest::newRow("customer still confirming: nothing read")
            << FakeAnswer::ok(scanAnswer("user_paying")) << "user_paying"
            << "" << sent << false;
        // Read again after anything that is not a clear result, whether the payment was refused or
        // its fate is unknown.
        const QStringList reread{"POST /dish_orders/40/scan_pay", "GET /dish_orders/40"};
        QTest::newRow("declined: no charge, nothing read") << FakeAnswer::ok(scanAnswer("failed")) << "failed"
                                                           << "" << sent << false;
        QTest::newRow("closed: no charge, nothing read") << FakeAnswer::ok(scanAnswer("closed")) << "closed"
                                                         << "" << sent << false;
        QTest::newRow("refused: the attempt carries the reason, the order is read again")
            << FakeAnswer::envelope(1, "付款码已过期") << ""
            << "付款码已过期" << reread << false;
        // A coded error body with status 400 is a definite refusal: the desk knows that nothing
        // was charged. The next row has the same kind of body with status 502, and there the
        // outcome counts as unknown, as the fault may have struck after the charge.
        QTest::newRow("refused with a coded error body")
            << FakeAnswer::json(QJsonObject{{"code", 40001}, {"msg", "付款码无效"}}, 400) << ""
            << "付款码无效" << reread << false;
        QTest::newRow("server fault: charged or not, nobody knows")
            << FakeAnswer::json(QJsonObject{{"code", 1}, {"msg", "网关错误"}}, 502) << ""
            << "网关错误" << reread << true;
        // The marker __any__ leaves the wording of a transport or parse error unchecked. The row
        // still requires that there is an error, no result, and the unknown flag.
        QTest::newRow("unreadable answer: charged or not, nobody knows") << FakeAnswer::raw(200, "<html>") << ""
                                                                         << "__any__" << reread << true;
        QTest::newRow("connection dropped: charged or not, nobody knows") << FakeAnswer::drop() << ""
                                                                          << "__any__" << reread << true;
        const QString noStatus = "服务端没有说明这笔收款的结果";
        // A success envelope that names no status must not pass for a declined payment. Taking it
        // as no charge would invite the cashier to scan again while the first payment may have
        // gone through.
        QTest::newRow("success envelope without a status: unknown, never no charge")
            << FakeAnswer::raw(200, R"({"code":0,"data":{}})") << "" << noStatus << reread << true;
        // Same rule for a status the desk has no meaning for: it is reported as unknown instead of
        // being taken for paid or declined.
        QTest::newRow("a status the desk does not know: unknown")
            << FakeAnswer::ok(scanAnswer("refunding")) << "" << noStatus << reread << true;
        QTest::newRow("an answer the desk cannot read: charged or not, nobody knows")
            << FakeAnswer::ok(QJsonValue(42)) << "" << ModelReadError::defaultUserMessage() << reread << true;
    }
    void scanPay()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(QStringList, log);
        QFETCH(bool, unknown);
        PosRig rig;
        rig.started();
        // Run with no order adopted. The attempt carries an error but outcomeUnknown stays false:
        // the flag is reserved for payments that left the desk.
        const ScanPayAttempt none = finish(rig.pos->payments().scanPay("134567890123456789", 20));
        QCOMPARE(none.error.value_or(QString()), "当前没有选中的订单");
        QVERIFY(!none.outcomeUnknown); // nothing was sent
        QCOMPARE(rig.backend.requests().size(), 0);

        rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
        rig.backend.enqueue("POST", order(40, "/scan_pay"), answer.after(60));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = rig.pos->payments().scanPay("134567890123456789", 20);
        // Unlike pay(), the call leaves busy off while its POST is out, which the 60 ms delay
        // makes visible.
        QVERIFY(!rig.pos->state().busy);
        const ScanPayAttempt attempt = finish(std::move(running));
        QCOMPARE(rig.log(), log);
        if (error != "__any__")
            QCOMPARE(attempt.error.value_or(QString()), error);
        // An attempt has either a result or an error, so the presence of one follows from the
        // other being empty.
        QCOMPARE(attempt.result.has_value(), error.isEmpty());
        QCOMPARE(attempt.outcomeUnknown, unknown);
        if (attempt.result)
            QCOMPARE(attempt.result->payRecordStatus, status);
        QVERIFY(!rig.pos->state().toast);
        // The payment code stays text in the body. Its 18 digits go beyond 2^53, so a JSON number
        // read as a double would change the last ones.
        QCOMPARE(rig.backend.requests().at(0).json().value("auth_code").toString(), "134567890123456789");
        // The adopted order is confirmed and the read answers checkouted, so the status in the
        // pane tells whether the read reached the state.
        QCOMPARE(rig.pos->state().order->status, log.contains("GET /dish_orders/40") ? "checkouted" : "confirmed");
        // Until its outcome is known the payment stays noted for the order, across a restart.
        const QString noted = rig.storage.values().value(SessionStore::kPendingPayments);
        const bool open = unknown || status == "user_paying";
        // The note must still be stored exactly when the outcome is open. For user_paying it has
        // to start with 40:77:scan:, which shows that the record number was added to it; in the
        // unknown rows the prefix 40: is enough. In the settled rows the stored text must not
        // start with 40: any more.
        QVERIFY2(noted.startsWith(status == "user_paying" ? "40:77:scan:" : "40:") == open, qPrintable(noted));
    }

    // The money is in even when the order cannot be read again: the sheet still learns so.
    void scanPaySucceedsWhenTheReReadFails_data()
    {
        // Two ways for the read after a successful payment to fail: the back-end refuses it, or it
        // answers an order whose items are a number instead of a list.
        QTest::addColumn<FakeAnswer>("reread");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << FakeAnswer::envelope(1, "订单读取失败") << "订单读取失败";
        QTest::newRow("an order the desk cannot read")
            << FakeAnswer::ok(PosJson::order(40, {{"dish_order_items", 42}})) << ModelReadError::defaultUserMessage();
    }
    void scanPaySucceedsWhenTheReReadFails()
    {
        QFETCH(FakeAnswer, reread);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
        rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::ok(scanAnswer("success")));
        rig.backend.enqueue("GET", order(40), reread);
        // The payment runs inside keepInto(), because waitForFailure() only says whether something
        // was raised. The attempt is left in the optional, which would stay empty had the payment
        // raised.
        QCoro::Task<ScanPayAttempt> paying = rig.pos->payments().scanPay("134567890123456789", 20);
        std::optional<ScanPayAttempt> attempt;
        QVERIFY(!waitForFailure(keepInto(std::move(paying), &attempt)));
        // The failed read shows up as the toast, while the attempt still says that the payment
        // succeeded. If the read's error replaced the result, the cashier would take the money a
        // second time.
        QVERIFY(attempt && attempt->result);
        QVERIFY(attempt->result->isSuccess());
        QCOMPARE(rig.pos->state().toast, toast);
    }

    void queryScanPay_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("log");
        // With no current order the poll answers failed by itself and sends nothing.
        QTest::newRow("no current order: closed") << false << FakeAnswer::ok() << "failed"
                                                  << "订单已关闭" << QStringList{};
        // A poll that fails says nothing about the payment, so it has to read as pending. Reading
        // it as failed would end the wait for a customer who may still pay.
        QTest::newRow("poll fails: reads as pending") << true << FakeAnswer::envelope(1, "网关超时") << "pending"
                                                      << "" << QStringList{"GET /dish_orders/40/scan_pay/status"};
        QTest::newRow("still paying") << true << FakeAnswer::ok(scanAnswer("user_paying")) << "user_paying"
                                      << "用户支付中" << QStringList{"GET /dish_orders/40/scan_pay/status"};
        // The poll that first sees the payment succeed does the same reload as a payment answered
        // at once.
        QTest::newRow("paid: order, tables and held orders read again")
            << true << FakeAnswer::ok(scanAnswer("success")) << "success"
            << "用户支付中"
            << QStringList{"GET /dish_orders/40/scan_pay/status", "GET /dish_orders/40", "GET /dining_tables",
                           "GET /dish_orders"};
    }
    void queryScanPay()
    {
        QFETCH(bool, current);
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QStringList, log);
        PosRig rig;
        rig.started();
        if (current)
            rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
        rig.backend.enqueue("GET", order(40, "/scan_pay/status"), answer);
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        // The record number passed here must appear as pay_record_id in the query, so that the
        // back-end reports on this payment and not on another one of the same order.
        const ScanPayResult result = finish(rig.pos->payments().queryScanPay(77));
        QCOMPARE(result.payRecordStatus, status);
        QCOMPARE(result.message, message);
        QCOMPARE(rig.log(), log);
        // Polls repeat, so not even a failed one may leave a toast.
        QVERIFY(!rig.pos->state().toast);
        if (!log.isEmpty())
            QCOMPARE(rig.backend.requests().at(0).queryValue("pay_record_id"), "77");
    }

    void cancelScanPay()
    {
        PosRig rig;
        rig.started();
        // Without an order there is nothing to cancel: the result is empty and no request goes
        // out.
        QVERIFY(!finish(rig.pos->payments().cancelScanPay(77)));
        QCOMPARE(rig.backend.requests().size(), 0);

        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", order(40, "/scan_pay/cancel"), FakeAnswer::ok(scanAnswer("closed")));
        const auto cancelled = finish(rig.pos->payments().cancelScanPay(77));
        QVERIFY(cancelled);
        QCOMPARE(cancelled->payRecordStatus, "closed");
        QCOMPARE(rig.backend.last().json().value("pay_record_id").toInt(), 77);
        // A cancel confirmed as closed is final and changes nothing on the order, so it ends with
        // the POST and leaves no toast.
        QCOMPARE(rig.log(), QStringList{"POST /dish_orders/40/scan_pay/cancel"});
        QVERIFY(!rig.pos->state().toast);

        rig.backend.enqueue("POST", order(40, "/scan_pay/cancel"), FakeAnswer::envelope(1, "支付已完成，无法撤销"));
        // A refused cancel gives an empty result and shows the reason. The customer may have paid
        // after all, so the caller must not take the empty result for a cancelled payment.
        QVERIFY(!finish(rig.pos->payments().cancelScanPay(77)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("支付已完成，无法撤销"));
    }

    // A cancel counts as done only when its answer says closed or failed (or paid); otherwise the
    // sheet sends the cashier to the payment records, and the pane shows the order as it is.
    void cancelScanPayOutcome_data()
    {
        // The done column drives several checks at once: whether a result comes back, whether the
        // order is read again, and whether the note about the payment is dropped.
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("toast");
        QTest::newRow("closed") << FakeAnswer::ok(scanAnswer("closed")) << true << "";
        QTest::newRow("failed") << FakeAnswer::ok(scanAnswer("failed")) << true << "";
        // The envelope reports success but no status says that the payment is closed. The cancel
        // then counts as not done although there is no error to show, which is why the toast is
        // empty.
        QTest::newRow("empty data: not known to be cancelled")
            << FakeAnswer::raw(200, R"({"code":0,"data":{}})") << false << "";
        QTest::newRow("still paying: not cancelled") << FakeAnswer::ok(scanAnswer("user_paying")) << false << "";
        QTest::newRow("empty body") << FakeAnswer::raw(200, "") << false << "服务端返回格式异常";
        QTest::newRow("dropped") << FakeAnswer::drop() << false << "无法连接服务器，请检查网络";
        QTest::newRow("refused") << FakeAnswer::envelope(1, "支付已完成，无法撤销") << false << "支付已完成，无法撤销";
    }
    void cancelScanPayOutcome()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, done);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        // Stored directly in the session, as if a scan payment with record 77 had been sent
        // earlier. Without it the check on the storage below would have nothing to find.
        QCoro::waitFor(rig.session.rememberPayment(PendingPayment{40, 77, PendingPayment::Kind::Scan, 1}));
        rig.backend.enqueue("POST", order(40, "/scan_pay/cancel"), answer);
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"paid_amount", 2}})));
        const auto cancelled = finish(rig.pos->payments().cancelScanPay(77));
        QCOMPARE(cancelled.has_value(), done);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        // Read again just when the cancel is not confirmed, as the payment may have gone through.
        // The paid amount of 2 then has to appear in the pane.
        QCOMPARE(rig.log().contains("GET /dish_orders/40"), !done);
        // The whole entry disappears with its last note. It must survive an unconfirmed cancel, so
        // that the check before the next payment asks after it.
        QCOMPARE(rig.storage.values().contains(SessionStore::kPendingPayments), !done);
        if (!done)
            QCOMPARE(rig.pos->state().order->paidAmount, 2.0);
    }

    // What the desk finds, before a new payment, of a WeChat payment it noted and never learnt
    // the outcome of (a restart in between: a new store over the same storage).
    void checkPendingPayments_data()
    {
        QTest::addColumn<bool>("qr");
        QTest::addColumn<qint64>("recordId");
        QTest::addColumn<qint64>("notedAt");
        QTest::addColumn<FakeAnswer>("status");
        QTest::addColumn<FakeAnswer>("cancel");
        QTest::addColumn<QStringList>("log");
        // The verdict as one word: yes lets the new payment go on, ask wants the cashier's word
        // first, and no blocks it. The kept column tells whether the old note must still be stored
        // afterwards, which goes with ask and no but never with yes.
        QTest::addColumn<QString>("proceed"); // "yes", "ask" or "no"
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<FakeAnswer>("orderRead");
        // Most rows note the payment as made just now. A QR code's age matters, and one row moves
        // its note an hour back.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QString statusPath = "GET /dish_orders/40/scan_pay/status";
        const QString cancelPath = "POST /dish_orders/40/scan_pay/cancel";
        const QString qrPath = "GET /dish_orders/40/wechat_pay/status";
        const QString orderPath = "GET /dish_orders/40";
        const FakeAnswer none = FakeAnswer::ok();
        // Leaves not_pay out, so this order owes nothing, and a row that depends on the order
        // being paid can use it. The paid amount of 2 shows whether the read reached the pane.
        const FakeAnswer orderOk = FakeAnswer::ok(PosJson::order(40, {{"paid_amount", 2}}));
        // A scan payment still waiting is called off before a new one starts, otherwise the
        // customer could confirm both. Only after the cancel is answered with closed may the
        // message say that nothing was charged.
        QTest::newRow("scanner gun still waiting: called off, no charge")
            << false << qint64(77) << now << FakeAnswer::ok(scanAnswer("user_paying"))
            << FakeAnswer::ok(scanAnswer("closed")) << QStringList{statusPath, cancelPath} << "yes"
            << "上次的微信收款（收款单号 77）还在等顾客付款，已取消，没有扣款" << false << orderOk;
        // Paid in the meantime: the note has done its work and goes, and the order is read so that
        // the new charge starts from what is really still owed.
        QTest::newRow("scanner gun paid meanwhile: the order is read again")
            << false << qint64(77) << now << FakeAnswer::ok(scanAnswer("success")) << none
            << QStringList{statusPath, orderPath} << "yes"
            << "上次的微信收款（收款单号 77）已到账，已重新读取订单，请看「已收」" << false << orderOk;
        QTest::newRow("scanner gun declined") << false << qint64(77) << now << FakeAnswer::ok(scanAnswer("failed"))
                                              << none << QStringList{statusPath} << "yes"
                                              << "上次的微信收款（收款单号 77）没有扣款" << false << orderOk;
        // An unreadable status keeps the note and blocks the payment. The order is still read,
        // because it may already show the money.
        QTest::newRow("status unreadable: no new payment before it is checked")
            << false << qint64(77) << now << FakeAnswer::raw(200, "") << none << QStringList{statusPath, orderPath}
            << "no"
            << "上次的微信收款（收款单号 77）查不到结果，已重新读取订单，请到收款记录里核对后再收" << true << orderOk;
        // The status says waiting but the cancel's answer has no status, so the customer may still
        // be able to confirm. This must end like an unreadable status, not like a cancel.
        QTest::newRow("cancel not confirmed: no new payment")
            << false << qint64(77) << now << FakeAnswer::ok(scanAnswer("user_paying"))
            << FakeAnswer::raw(200, R"({"code":0,"data":{}})") << QStringList{statusPath, cancelPath, orderPath} << "no"
            << "上次的微信收款（收款单号 77）查不到结果，已重新读取订单，请到收款记录里核对后再收" << true << orderOk;
        // Here the back-end does answer, and says it has no such record. Unlike an unreadable
        // answer this settles the note, so the payment may go on, with the back-end's words in the
        // message.
        QTest::newRow("record unknown to the back-end: nothing pending")
            << false << qint64(77) << now << FakeAnswer::envelope(1, "收款记录不存在") << none
            << QStringList{statusPath} << "yes"
            << "上次的微信收款（收款单号 77）：收款记录不存在" << false << orderOk;
        // Without a record the desk cannot ask after the payment: the customer may still be
        // confirming, or may have paid. The note stays until the cashier has checked.
        QTest::newRow("answer to the payment never came, the order still owes: the cashier is asked")
            << false << qint64(0) << now << none << none << QStringList{orderPath} << "ask"
            << "上次扫码收款没收到结果，顾客可能已经付款，订单还待收 "
               "¥8.00：请先和顾客核对微信里没有多扣的钱，再继续收款"
            << true << FakeAnswer::ok(PosJson::order(40, {{"paid_amount", 2}, {"not_pay", 8}}));
        // Record 0 means that the payment's answer never came, so there is no number to ask after
        // and the order itself is the evidence. As it owes nothing now, the note can go.
        QTest::newRow("answer to the payment never came, the order is paid since")
            << false << qint64(0) << now << none << none << QStringList{orderPath} << "yes"
            << "上次扫码收款没收到结果，已重新读取订单，订单已收齐" << false << orderOk;
        // A QR code without a record was never shown, so no customer can have paid it. The note is
        // dropped without a request or a message.
        QTest::newRow("QR code asked for and never shown: nothing to ask")
            << true << qint64(0) << now << none << none << QStringList{} << "yes"
            << "" << false << orderOk;
        // Neither the payment nor the order can be checked. The new payment is blocked outright,
        // as there is not even an amount due to put before the cashier.
        QTest::newRow("answer never came and the order cannot be read: no new payment")
            << false << qint64(0) << now << none << none << QStringList{orderPath} << "no"
            << "没收到收款结果，订单也没能重新读取：请先到收款记录里核对，不要直接重收" << true
            << FakeAnswer::envelope(1, "系统繁忙");
        // A pending QR code cannot be ruled out while it can still be scanned, so the cashier is
        // asked instead of blocked, and the note stays.
        QTest::newRow("QR code still payable: the cashier is asked")
            << true << qint64(80) << now << FakeAnswer::ok(QJsonObject{{"pay_record_status", "pending"}}) << none
            << QStringList{qrPath} << "ask"
            << "上一张微信收款码（收款单号 80）还没到账：顾客若已扫码付款，请等到账后再收；确认顾客没有付款再继续收款"
            << true << orderOk;
        // 3'600'000 ms is one hour, well past the six minutes a code is payable. Still pending at
        // that age means that it was not paid, so the note goes and the payment may go on.
        QTest::newRow("QR code past its life")
            << true << qint64(80) << now - 3'600'000 << FakeAnswer::ok(QJsonObject{{"pay_record_status", "pending"}})
            << none << QStringList{qrPath} << "yes"
            << "上一张微信收款码（收款单号 80）已过期，没有到账" << false << orderOk;
        QTest::newRow("QR code paid") << true << qint64(80) << now
                                      << FakeAnswer::ok(QJsonObject{{"pay_record_status", "success"}}) << none
                                      << QStringList{qrPath, orderPath} << "yes"
                                      << "上一张微信收款码（收款单号 80）已到账，已重新读取订单，请看「已收」" << false
                                      << orderOk;
    }
    void checkPendingPayments()
    {
        QFETCH(bool, qr);
        QFETCH(qint64, recordId);
        QFETCH(qint64, notedAt);
        QFETCH(FakeAnswer, status);
        QFETCH(FakeAnswer, cancel);
        QFETCH(QStringList, log);
        QFETCH(QString, proceed);
        QFETCH(QString, said);
        QFETCH(bool, kept);
        QFETCH(FakeAnswer, orderRead);
        PosRig rig;
        // The payment as an earlier workbench would have left it. It is written through the rig's
        // first session store and read back through another one after the restart.
        const PendingPayment noted{40, recordId, qr ? PendingPayment::Kind::Qrcode : PendingPayment::Kind::Scan,
                                   notedAt};
        QCoro::waitFor(rig.session.rememberPayment(noted));
        // Another order's note is left alone.
        QCoro::waitFor(rig.session.rememberPayment(PendingPayment{41, 90, PendingPayment::Kind::Scan, notedAt}));
        // A new store over the same storage, so no note can come from the memory of the first one.
        // It is declared here because the workbench uses it until the end of the test.
        SessionStore restarted(&rig.storage);
        restartOnOrder40(rig, restarted);
        // Both kinds of status path get the same answer; which one is asked depends on the kind of
        // the note, and the log shows whether it was the right one.
        rig.backend.enqueue("GET", order(40, "/scan_pay/status"), status);
        rig.backend.enqueue("GET", order(40, "/wechat_pay/status"), status);
        rig.backend.enqueue("POST", order(40, "/scan_pay/cancel"), cancel);
        rig.backend.enqueue("GET", order(40), orderRead);

        const PendingPaymentCheck check = finish(rig.pos->payments().checkPendingPayments());
        QCOMPARE(rig.log(), log);
        // proceed and askFirst are two flags on the result; neither set means that the payment is
        // blocked.
        QCOMPARE(check.proceed ? "yes" : check.askFirst ? "ask" : "no", proceed);
        QCOMPARE(check.said, said);
        // Said as the toast, unless the cashier is asked.
        QCOMPARE(rig.pos->state().toast.value_or(QString()), check.askFirst ? QString() : said);
        QVERIFY(!rig.pos->state().busy);
        // In the row where the order cannot be read, the log has the GET but the pane keeps the
        // order adopted earlier. The paid amount must not be checked there, and the message is
        // what gives the row away.
        const bool orderShown = !said.contains("订单也没能重新读取");
        if (log.contains("GET /dish_orders/40") && orderShown)
            QCOMPARE(rig.pos->state().order->paidAmount, 2.0);
        // Read through yet another new store, so this tests what is in storage and not what the
        // workbench's store remembers.
        const QList<PendingPayment> left = QCoro::waitFor(SessionStore(&rig.storage).pendingPayments());
        QCOMPARE(left.contains(noted), kept);
        // Order 41's note is always among those left, so two remain when order 40's note is kept
        // and one when it is dropped.
        QCOMPARE(left.size(), kept ? 2 : 1);

        // Nothing noted for the order: nothing asked.
        rig.backend.clear();
        // The note of order 41 is still stored at this point. Order 42 has none, and the check
        // must then say nothing, send nothing and let the payment go on.
        rig.adopt(PosJson::order(42, {{"status", "confirmed"}}));
        const PendingPaymentCheck quiet = finish(rig.pos->payments().checkPendingPayments());
        QVERIFY(quiet.proceed && quiet.said.isEmpty());
        QCOMPARE(rig.backend.requests().size(), 0);
    }

    // The workbench goes (a sign-out) while the check before a payment waits on the back-end:
    // nothing more is asked or sent on its behalf, and the note stays for the next check.
    void pendingCheckEndsWithItsWorkbench_data()
    {
        QTest::addColumn<qint64>("recordId");
        QTest::addColumn<bool>("qr");
        QTest::addColumn<FakeAnswer>("status");
        QTest::addColumn<FakeAnswer>("cancel");
        QTest::addColumn<QStringList>("log");
        const QString statusPath = "GET /dish_orders/40/scan_pay/status";
        // In each row the delayed answer marks the request during which the workbench is
        // destroyed, and the log ends with that request. Anything after it would have been sent
        // for a workbench that no longer exists.
        QTest::newRow("while a waiting scanner-gun payment's status is read: no cancel")
            << qint64(77) << false << FakeAnswer::ok(scanAnswer("user_paying")).after(50)
            << FakeAnswer::ok(scanAnswer("closed")) << QStringList{statusPath};
        // Destroyed with the cancel already sent. Whether it worked is then unknown to the desk,
        // so the note has to remain.
        QTest::newRow("while the cancel is sent: nothing after it")
            << qint64(77) << false << FakeAnswer::ok(scanAnswer("user_paying"))
            << FakeAnswer::ok(scanAnswer("user_paying")).after(50)
            << QStringList{statusPath, "POST /dish_orders/40/scan_pay/cancel"};
        // The answer would say that the code was paid, which normally drops the note and reads the
        // order. With the workbench gone neither may happen, and the next check finds the note
        // again.
        QTest::newRow("while a paid QR code's status is read: the order is not read again")
            << qint64(80) << true << FakeAnswer::ok(QJsonObject{{"pay_record_status", "success"}}).after(50)
            << FakeAnswer::ok() << QStringList{"GET /dish_orders/40/wechat_pay/status"};
        QTest::newRow("while the order of a payment without an answer is read")
            << qint64(0) << false << FakeAnswer::ok() << FakeAnswer::ok() << QStringList{"GET /dish_orders/40"};
    }
    void pendingCheckEndsWithItsWorkbench()
    {
        QFETCH(qint64, recordId);
        QFETCH(bool, qr);
        QFETCH(FakeAnswer, status);
        QFETCH(FakeAnswer, cancel);
        QFETCH(QStringList, log);
        PosRig rig;
        const PendingPayment noted{40, recordId, qr ? PendingPayment::Kind::Qrcode : PendingPayment::Kind::Scan,
                                   QDateTime::currentMSecsSinceEpoch()};
        QCoro::waitFor(rig.session.rememberPayment(noted));
        SessionStore restarted(&rig.storage);
        restartOnOrder40(rig, restarted);
        rig.backend.enqueue("GET", order(40, "/scan_pay/status"), status);
        rig.backend.enqueue("GET", order(40, "/wechat_pay/status"), status);
        rig.backend.enqueue("POST", order(40, "/scan_pay/cancel"), cancel);
        // Delayed for the row about a payment without an answer, where this read is the request
        // the workbench goes during.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"not_pay", 8}})).after(50));
        const QCoro::Task<PendingPaymentCheck> checking = rig.pos->payments().checkPendingPayments();
        // Waits until the last expected request is out. Its answer takes 50 ms, so the reset below
        // falls between the request and the answer.
        QTRY_COMPARE(rig.backend.requests().size(), log.size());
        rig.pos.reset();
        // Much longer than the 50 ms delay, so the late answer has arrived and any request it
        // might wrongly cause would be in the log.
        QTest::qWait(300);
        QCOMPARE(rig.log(), log);
        QVERIFY(QCoro::waitFor(restarted.pendingPayments()).contains(noted));
    }

    // The workbench goes (a sign-out) while a payment's note is written: nothing more is read or
    // sent on its behalf, and what the cashier has not settled stays noted.
    void noteWrittenAsTheWorkbenchGoes_data()
    {
        QTest::addColumn<QString>("step");
        // Counts writes and removals alike, starting after hold(). A scan payment has one before
        // it is sent, so the handling of its answer falls in number 2; the other two steps begin
        // with a removal, number 1.
        QTest::addColumn<int>("during"); // the held write it goes during, from 1
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QList<qint64>>("left"); // the orders still noted
        const QString scan = "POST /dish_orders/40/scan_pay";
        QTest::newRow("a scanner-gun payment's unknown status noted: the order is not read again")
            << "unknown status" << 2 << QStringList{scan} << QList<qint64>{40};
        // The second turn here is the removal of the note, as a refused payment leaves nothing
        // pending. The removal still completes after the workbench is gone, hence no notes left,
        // but the usual read of the order must not follow.
        QTest::newRow("a refused scanner-gun payment's note dropped: the order is not read again")
            << "refused" << 2 << QStringList{scan} << QList<qint64>{};
        QTest::newRow("a lost payment that arrived: the tables are not read again")
            << "arrived" << 1 << QStringList{"GET /dish_orders/40"} << QList<qint64>{41};
        // The cashier's word covers orders 40 and 41. The workbench goes while the note of 40 is
        // being removed, so that removal is finished but the one for 41 is never begun.
        QTest::newRow("notes the cashier checked: the next one stays")
            << "checked" << 1 << QStringList{} << QList<qint64>{41};
    }
    void noteWrittenAsTheWorkbenchGoes()
    {
        QFETCH(QString, step);
        QFETCH(int, during);
        QFETCH(QStringList, log);
        QFETCH(QList<qint64>, left);
        // Declared before the rig, so it is destroyed after it and the workbench never outlives
        // the store it writes to.
        HeldNotes notes;
        NotedRig rig;
        rig.begin(&notes);
        // These two steps work on notes that already exist. They are written before hold(),
        // otherwise they would wait for a letThrough() that nobody calls and the test would hang.
        if (step == "arrived" || step == "checked") {
            QCoro::waitFor(rig.desk->rememberPayment(PendingPayment{40, 0, PendingPayment::Kind::Scan, 1}));
            QCoro::waitFor(rig.desk->rememberPayment(PendingPayment{41, 0, PendingPayment::Kind::Scan, 1}));
        }
        notes.hold();
        // The status under_review has no meaning for the desk, which makes it the unknown status
        // the row speaks of; the refused row gets a plain refusal instead.
        rig.backend.enqueue("POST", order(40, "/scan_pay"),
                            step == "refused" ? FakeAnswer::envelope(1, "余额不足")
                                              : FakeAnswer::ok(scanAnswer("under_review")));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"not_pay", 0}})));
        std::optional<ScanPayAttempt> attempt;
        // Two layers, because lostScanPayArrived() itself answers with an optional bool and
        // keepInto() adds one for whether an answer came at all.
        std::optional<std::optional<bool>> arrived;
        PendingPaymentCheck checked;
        // Filled in by hand instead of coming from checkPendingPayments(), which keeps the test to
        // the removals that pendingChecked() makes for these orders.
        checked.unansweredOrders = {40, 41};
        PosPayments &payments = rig.pos->payments();
        // The three branches must give the same type, a task without a value. pendingChecked() is
        // one already; keepInto() turns the other two into one.
        const QCoro::Task<> running = step == "arrived" ? keepInto(payments.lostScanPayArrived(20, 20), &arrived)
                                      : step == "checked"
                                          ? payments.pendingChecked(checked)
                                          : keepInto(payments.scanPay("134567890123456789", 20), &attempt);
        // Lets the writes before the chosen one pass, waiting for each to start. With during at 2
        // the loop runs once and releases the note made before sending; with 1 it does not run.
        for (int write = 1; write < during; ++write) {
            QTRY_COMPARE(notes.started(), write);
            notes.letThrough();
        }
        QTRY_COMPARE(notes.started(), during);
        // The workbench goes while the write is held, and only then is the write released. The
        // coroutine thus resumes with its owner gone, which is the moment under test. The payments
        // reference above is dangling from here on.
        rig.pos.reset();
        notes.letThrough();
        QTest::qWait(200);
        QCOMPARE(rig.log(), log);
        // Reading works although hold() is still in force, as only writes and removals wait for
        // their turn.
        QList<qint64> noted;
        for (const PendingPayment &payment : QCoro::waitFor(rig.desk->pendingPayments()))
            noted << payment.orderId;
        QCOMPARE(noted, left);
    }

    // A QR code still pending is payable for six minutes from its note, on the desk's clock.
    void qrCodeLifeOnTheDesksClock_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("said");
        // 6 × 60 × 1000 = 360'000 ms. The limit itself is still payable; at 360'001 ms the code
        // has expired. The pair of rows pins the comparison to the millisecond.
        QTest::newRow("six minutes: still payable")
            << qint64(360'000)
            << "上一张微信收款码（收款单号 80）还没到账：顾客若已扫码付款，请等到账后再收；确认顾客没有付款再继续收款";
        QTest::newRow("a millisecond more: expired")
            << qint64(360'001) << "上一张微信收款码（收款单号 80）已过期，没有到账";
    }
    void qrCodeLifeOnTheDesksClock()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, said);
        ManualClock clock;
        const QDateTime noted(QDate(2026, 3, 9), QTime(12, 0));
        // The clock stands at the note's time plus the row's elapsed time and does not run on by
        // itself, so the result cannot depend on how long the test takes.
        clock.setNow(noted.addMSecs(elapsedMs));
        // The clock is handed over through a registry that belongs to the whole process, so it
        // would outlast this test. It is put there before the rig is built.
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &clock);
        // Takes the clock out again however the test ends, including a failed check that returns
        // early. Being declared after the clock, the guard runs before the clock is destroyed, so
        // the registry never points at a dead object.
        const auto restoreClock = qScopeGuard(
            [] { Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr); });
        PosRig rig;
        // The time stored in the note is what the age is measured from, not the moment at which
        // the workbench was restarted.
        QCoro::waitFor(rig.session.rememberPayment(
            PendingPayment{40, 80, PendingPayment::Kind::Qrcode, noted.toMSecsSinceEpoch()}));
        SessionStore restarted(&rig.storage);
        restartOnOrder40(rig, restarted);
        rig.backend.enqueue("GET", order(40, "/wechat_pay/status"),
                            FakeAnswer::ok(QJsonObject{{"pay_record_status", "pending"}}));
        const PendingPaymentCheck check = finish(rig.pos->payments().checkPendingPayments());
        QCOMPARE(check.said, said);
    }

    // A WeChat payment goes out only once its note is on disk: without it a lost answer or a stop
    // would leave the desk nothing to ask after. Nothing is charged, and the cashier is told why.
    void paymentIsSentOnlyOnceNoted_data()
    {
        QTest::addColumn<bool>("qr");
        // How many writes succeed before storage fails. With 0 the note made before sending fails;
        // with 1 that note is stored and the one that adds the record number fails.
        QTest::addColumn<int>("writesLeft");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("said");
        const QString notNoted = "收银机没能记下这笔收款（本机存储写不进去），收款没有发出，没有扣款";
        QTest::newRow("scanner gun, the note cannot be written") << false << 0 << QStringList{} << notNoted;
        QTest::newRow("QR code, the note cannot be written") << true << 0 << QStringList{} << notNoted;
        // The request for the code has already gone out here, so the log has one entry. What
        // protects the customer is that the code is never shown: a code that cannot be noted by
        // its record could not be asked after later.
        QTest::newRow("QR code, its record cannot be noted: the code is not shown")
            << true << 1 << QStringList{"POST /dish_orders/40/wechat_pay"}
            << "收银机没能记下这张收款码（本机存储写不进去），收款码没有显示，顾客无法付款，没有扣款";
    }
    void paymentIsSentOnlyOnceNoted()
    {
        QFETCH(bool, qr);
        QFETCH(int, writesLeft);
        QFETCH(QStringList, log);
        QFETCH(QString, said);
        FailingNotes notes(writesLeft);
        NotedRig rig;
        // Booting the workbench must not use up a write, as the last row counts on the one it has
        // for the note made before the request.
        rig.begin(&notes);
        // The back-end would accept both payments. A wrongly sent one would therefore come back as
        // a success and show up in the log and in the result.
        rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::ok(scanAnswer("success")));
        rig.backend.enqueue("POST", order(40, "/wechat_pay"),
                            FakeAnswer::ok(QJsonObject{{"pay_record_id", 91}, {"code_url", "weixin://wxpay/x"}}));
        if (qr) {
            // The QR code reports its failure as a toast, while the scanner-gun payment below puts
            // the same kind of message into its attempt and leaves the toast empty.
            QVERIFY(!finish(rig.pos->payments().startWechatScanPay(20)));
            QCOMPARE(rig.pos->state().toast, said);
        } else {
            const ScanPayAttempt attempt = finish(rig.pos->payments().scanPay("134567890123456789", 20));
            QVERIFY(!attempt.result);
            QCOMPARE(attempt.error, said);
            // Nothing left the desk, so the outcome is known: no charge. Setting the flag would
            // send the cashier looking for a payment that does not exist.
            QVERIFY(!attempt.outcomeUnknown);
            QVERIFY(!rig.pos->state().toast);
        }
        QCOMPARE(rig.log(), log);
        QVERIFY(!rig.pos->state().busy);
    }

    // Notes the desk cannot read, or lost (a file it could not read, set aside): whether an
    // earlier payment is pending is not known, so the cashier is asked before any charge, and
    // nothing is sent meanwhile. Once the cashier has checked, lost notes ask no more.
    void unknownNotesAskFirst_data()
    {
        // Chooses between a store that raises on reading and a real file with broken content. The
        // first goes on failing; the second can be set aside and written anew, so the two part
        // ways after the cashier has checked.
        QTest::addColumn<bool>("setAside"); // else the notes cannot be read at all
        QTest::addColumn<QString>("said");
        QTest::newRow("notes that cannot be read") << false
                                                   << "本机记下的微信收款读不出来，查不到上一笔微信收款有没有结果：请先"
                                                      "和顾客核对微信里没有多扣的钱，再继续收款";
        QTest::newRow("a note file that could not be read, set aside")
            << true
            << "本机记下的微信收款损坏了（已另存一份给维护人员看），查不到上一笔微信收款有没有结果：请先和顾客核对微信"
               "里没有多扣的钱，再继续收款";
    }
    void unknownNotesAskFirst()
    {
        QFETCH(bool, setAside);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath("payment-notes.json");
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // JSON that breaks off in the middle of a string, as if writing had been interrupted.
        broken.write("{\"pending_payments\": \"40:0:sc");
        broken.close();
        FileNoteStore file(path);
        // No writes and no reads: neither the notes nor the cashier's word can be stored.
        FailingNotes unreadable(0, true);
        NotedRig rig;
        // The cast gives both branches a common type: the two stores are unrelated to each other,
        // and the second pointer then converts to the base by itself.
        rig.begin(setAside ? static_cast<SecureStore *>(&file) : &unreadable);

        const PendingPaymentCheck check = finish(rig.pos->payments().checkPendingPayments());
        QVERIFY(!check.proceed);
        QVERIFY(check.askFirst);
        QCOMPARE(check.said, said);
        QCOMPARE(check.question, "先和顾客核对上一笔收款");
        // The question is put on the desk's own knowledge alone. Asking the back-end would not
        // help, as without notes there is no record number or order to ask about.
        QCOMPARE(rig.backend.requests().size(), 0);
        QVERIFY(!rig.pos->state().busy);

        // The cashier has checked with the customer.
        finish(rig.pos->payments().pendingChecked(check));
        const PendingPaymentCheck next = finish(rig.pos->payments().checkPendingPayments());
        // After the cashier's check the set-aside file asks no more and the payment may proceed.
        // Notes that cannot be read are as unknown as before, so that case goes on asking, and the
        // test ends there.
        QCOMPARE(next.proceed, setAside);
        if (!setAside)
            return;
        QCOMPARE(next.said, QString());
        // Notes are written again, and a desk started afresh reads them.
        rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::ok(scanAnswer("user_paying")));
        const ScanPayAttempt attempt = finish(rig.pos->payments().scanPay("134567890123456789", 20));
        QVERIFY(attempt.result);
        // A second store on the same path reads what is on disk, so the note of the new payment
        // must have been written to the file and not just be held in memory. One entry also shows
        // that nothing of the broken content came back.
        FileNoteStore restarted(path);
        const QList<PendingPayment> noted = QCoro::waitFor(SessionStore(&rig.storage, &restarted).pendingPayments());
        QCOMPARE(noted.size(), 1);
        QCOMPARE(noted.first().payRecordId, 77);
    }

    // A scanner-gun payment whose answer never came is not forgotten on a read of the order that
    // still owes: every charge on the order asks until the cashier has checked with the customer.
    void lostAnswerAsksUntilChecked()
    {
        NotedRig rig;
        MemorySecureStore notes;
        rig.begin(&notes);
        // The connection drops on the payment itself, so the note stays without a record number.
        rig.backend.enqueue("POST", order(40, "/scan_pay"), FakeAnswer::drop());
        // Any other request gets this order, which still owes the full 20. That proves nothing
        // about the lost payment: the charge may have been made and not booked yet, so the note
        // must not be dropped on its account.
        rig.backend.setDefaultAnswer(FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 20}})));
        const ScanPayAttempt attempt = finish(rig.pos->payments().scanPay("134567890123456789", 20));
        QVERIFY(attempt.outcomeUnknown);
        // Two checks in a row without pendingChecked() in between: asking must not use the note
        // up, or the second charge would go through without a question.
        for (int charge = 0; charge < 2; ++charge) {
            const PendingPaymentCheck check = finish(rig.pos->payments().checkPendingPayments());
            QVERIFY(check.askFirst);
            QCOMPARE(check.question, "上次扫码收款没收到结果");
            QVERIFY2(check.said.contains("请先和顾客核对"), qPrintable(check.said));
            QCOMPARE(QCoro::waitFor(rig.desk->pendingPayments()).size(), 1);
        }
        const PendingPaymentCheck check = finish(rig.pos->payments().checkPendingPayments());
        // Only this call, made once the cashier has looked, removes the note. The check after it
        // lets the payment go on.
        finish(rig.pos->payments().pendingChecked(check));
        QVERIFY(QCoro::waitFor(rig.desk->pendingPayments()).isEmpty());
        QVERIFY(finish(rig.pos->payments().checkPendingPayments()).proceed);
    }

    // The customer can finish paying just before the cancel lands: the answer says so, and the
    // order is read again as for any payment that went through.
    void cancelScanPayAnsweredPaid()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", order(40, "/scan_pay/cancel"), FakeAnswer::ok(scanAnswer("success")));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        // The cancel gets a result although nothing was cancelled: the caller has to look at
        // isSuccess() before telling the cashier that the payment was called off.
        const auto cancelled = finish(rig.pos->payments().cancelScanPay(77));
        QVERIFY(cancelled && cancelled->isSuccess());
        // The reload is the one for a payment that went through, with tables and held orders, and
        // not the single read of the order that follows an unconfirmed cancel.
        QCOMPARE(rig.log(), (QStringList{"POST /dish_orders/40/scan_pay/cancel", "GET /dish_orders/40",
                                         "GET /dining_tables", "GET /dish_orders"}));
        QCOMPARE(rig.pos->state().order->status, "checkouted");
    }

    void startWechatScanPay()
    {
        PosRig rig;
        rig.started();
        // No order: no result and no message, the same silence as in pay().
        QVERIFY(!finish(rig.pos->payments().startWechatScanPay(30)));
        QVERIFY(!rig.pos->state().toast);

        rig.adopt(PosJson::order(40, {{"status", "cancel"}}));
        // The rule about cancelled orders holds for QR codes too, and it is applied before any
        // request.
        QVERIFY(!finish(rig.pos->payments().startWechatScanPay(30)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已取消的订单不能收款"));
        QCOMPARE(rig.backend.requests().size(), 0);

        rig.adopt(PosJson::order(40));
        rig.backend.enqueue(
            "POST", order(40, "/wechat_pay"),
            FakeAnswer::ok(QJsonObject{{"pay_record_id", 91}, {"code_url", "weixin://wxpay/x"}}).after(60));
        auto running = rig.pos->payments().startWechatScanPay(30);
        // Fetching a QR code turns busy on, unlike scanPay(); the delayed answer leaves time to
        // see it.
        QVERIFY(rig.pos->state().busy);
        const auto started = finish(std::move(running));
        QVERIFY(!rig.pos->state().busy);
        QVERIFY(started);
        QCOMPARE(started->payRecordId, 91);
        // As in pay(), the amount is compared as text to see that it is written with its decimal.
        QVERIFY(rig.backend.last().body.contains("\"amount\":30.0"));

        rig.backend.enqueue("POST", order(40, "/wechat_pay"), FakeAnswer::envelope(1, "商户未开通"));
        // A refusal gives an empty result, so the caller has no code to show, and the reason
        // appears as the toast.
        QVERIFY(!finish(rig.pos->payments().startWechatScanPay(30)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("商户未开通"));
    }

    void queryWechatScanPay_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("log");
        // Without an order the QR poll answers not_found, where the scanner-gun poll in the same
        // position answers failed.
        QTest::newRow("no current order") << false << FakeAnswer::ok() << "not_found" << QStringList{};
        // As with the scanner gun, a poll that fails must read as pending, because the customer
        // may be paying at that moment.
        QTest::newRow("poll fails: pending") << true << FakeAnswer::envelope(1, "网关超时") << "pending"
                                             << QStringList{"GET /dish_orders/40/wechat_pay/status"};
        QTest::newRow("not yet") << true << FakeAnswer::ok(QJsonObject{{"pay_record_status", "pending"}}) << "pending"
                                 << QStringList{"GET /dish_orders/40/wechat_pay/status"};
        QTest::newRow("paid") << true << FakeAnswer::ok(QJsonObject{{"pay_record_status", "success"}}) << "success"
                              << QStringList{"GET /dish_orders/40/wechat_pay/status", "GET /dish_orders/40",
                                             "GET /dining_tables", "GET /dish_orders"};
    }
    void queryWechatScanPay()
    {
        QFETCH(bool, current);
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, status);
        QFETCH(QStringList, log);
        PosRig rig;
        rig.started();
        if (current)
            rig.adopt(PosJson::order(40));
        rig.backend.enqueue("GET", order(40, "/wechat_pay/status"), answer);
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "checkouted"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = rig.pos->payments().queryWechatScanPay(91);
        // Polling goes on in the background of the cashier's work, so it must not switch busy on.
        QVERIFY(!rig.pos->state().busy);
        const WechatScanPayStatus result = finish(std::move(running));
        QCOMPARE(result.payRecordStatus, status);
        QCOMPARE(rig.log(), log);
        QVERIFY(!rig.pos->state().toast);
        // Once paid, the pane has to show the order as read afterwards; the adopted one had not
        // been checked out.
        if (status == "success")
            QCOMPARE(rig.pos->state().order->status, "checkouted");
    }

    // A payment record of the current order re-reads it; of another order only the held orders.
    void deletePayRecord_data()
    {
        QTest::addColumn<qint64>("orderId");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("current order") << qint64(40)
                                       << QStringList{"DELETE /dish_order_pay_records/9", "GET /dish_orders/40",
                                                      "GET /dining_tables", "GET /dish_orders"};
        // Order 55 is not in the pane, so there is nothing to read it into. Tables and held orders
        // may still have changed with the revoked payment and are reloaded in both rows.
        QTest::newRow("another order") << qint64(
            55) << QStringList{"DELETE /dish_order_pay_records/9", "GET /dining_tables", "GET /dish_orders"};
    }
    void deletePayRecord()
    {
        QFETCH(qint64, orderId);
        QFETCH(QStringList, log);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
        rig.backend.enqueue("DELETE", payRecords + "/9", FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40),
                            FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 12}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        QVERIFY(finish(rig.pos->payments().deletePayRecord(orderId, 9)));
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已撤销该笔收款"));
        // Only the read of order 40 brings the 12 that is owed again. When the payment belonged to
        // order 55 the pane must keep the adopted order, which owes nothing.
        QCOMPARE(rig.pos->state().order->notPay, orderId == 40 ? 12.0 : 0.0);

        rig.backend.clear();
        // A refusal skips the tables and held orders, yet the current order is still read, which
        // gives two requests for order 40 and one for order 55.
        rig.backend.enqueue("DELETE", payRecords + "/9", FakeAnswer::envelope(1, "该笔收款已结算"));
        QVERIFY(!finish(rig.pos->payments().deletePayRecord(orderId, 9)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("该笔收款已结算"));
        QCOMPARE(rig.log().size(), orderId == 40 ? 2 : 1); // the current order is read again
    }

    void applyOrderDiscount_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QJsonObject>("reread");
        QTest::addColumn<QString>("toast");
        // An empty type together with an empty value takes the discount off; the toast then speaks
        // of the removal and names no amount.
        QTest::newRow("removed") << std::optional<QString>() << std::optional<double>() << PosJson::order(40)
                                 << "已取消整单折扣";
        // The amount in the toast is the total read back from the back-end, 88.5 shown as 88.50.
        // The desk does not work it out from the 90 it sent.
        QTest::newRow("percent") << std::optional<QString>("percent") << std::optional<double>(90)
                                 << PosJson::order(40, {{"order_discount_type", "percent"}, {"total_fee", 88.5}})
                                 << "已打折，应收 ¥88.50";
    }
    void applyOrderDiscount()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(std::optional<double>, value);
        QFETCH(QJsonObject, reread);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // Without an order the call reports failure, so the caller can tell that nothing was
        // applied, but it shows no message.
        QVERIFY(!finish(rig.pos->payments().applyOrderDiscount(type, value)));
        QCOMPARE(rig.backend.requests().size(), 0);
        QVERIFY(!rig.pos->state().toast);

        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", order(40, "/order_discount"), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(reread));
        QVERIFY(finish(rig.pos->payments().applyOrderDiscount(type, value)));
        // Neither the discount nor the round-off reads the held orders.
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/order_discount", "GET /dish_orders/40"}));
        // With the discount taken off, type must not be sent as some other text: an absent or null
        // value reads back as an empty string here.
        QCOMPARE(rig.backend.requests().at(0).json().value("type").toString(), type.value_or(QString()));
        QCOMPARE(rig.pos->state().toast, toast);
        // The pane must hold the new total, as the next payment is taken against it.
        QCOMPARE(rig.pos->state().order->totalFee, reread.value("total_fee").toDouble());
    }

    void applyRoundOff_data()
    {
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<QJsonObject>("reread");
        QTest::addColumn<QString>("toast");
        // As with the discount, an empty mode takes the round-off away.
        QTest::newRow("removed") << std::optional<QString>() << PosJson::order(40) << "已取消抹零";
        QTest::newRow("to the yuan") << std::optional<QString>(
            "yuan") << PosJson::order(40, {{"round_off_mode", "yuan"}, {"round_off_fee", 0.6}, {"total_fee", 88}})
                                     << "已抹零 ¥0.60，应收 ¥88.00";
    }
    void applyRoundOff()
    {
        QFETCH(std::optional<QString>, mode);
        QFETCH(QJsonObject, reread);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        QVERIFY(!finish(rig.pos->payments().applyRoundOff(mode)));
        QCOMPARE(rig.backend.requests().size(), 0);

        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", order(40, "/round_off"), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(reread));
        // Both figures in the toast come from the order read back: 0.6 taken off and 88 left to
        // pay.
        QVERIFY(finish(rig.pos->payments().applyRoundOff(mode)));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/round_off", "GET /dish_orders/40"}));
        QCOMPARE(rig.pos->state().toast, toast);

        rig.backend.clear();
        rig.backend.enqueue("POST", order(40, "/round_off"), FakeAnswer::envelope(1, "已结账不能抹零"));
        // A refused round-off ends after the POST, without the read that a refused revocation
        // makes. The back-end's reason is shown as it came.
        QVERIFY(!finish(rig.pos->payments().applyRoundOff(mode)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已结账不能抹零"));
        QCOMPARE(rig.log().size(), 1);
    }

    void refundToast_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("text");
        // The parts add up to the whole: 20 back through WeChat and 10 in cash make the 30
        // refunded. The cash part has to be spelled out, because the cashier must hand it over.
        QTest::newRow("WeChat at once and cash")
            << QJsonObject{{"refund_amount", 30},
                           {"wx_refund", 20},
                           {"wx_refund_status", "SUCCESS"},
                           {"offline_refund", 10},
                           {"not_pay", 0}}
            << "已退款 30.00 元（微信原路退回 20.00 元，需线下退给顾客 10.00 元），待收 0.00 元";
        // With PROCESSING the money is not back yet, so the text says accepted and leaves the
        // arrival to WeChat. Promising a finished refund here would mislead the customer.
        QTest::newRow("WeChat accepted, not yet back")
            << QJsonObject{{"refund_amount", 5}, {"wx_refund", 5}, {"wx_refund_status", "PROCESSING"}, {"not_pay", 5}}
            << "已退款 5.00 元（微信退款已受理 5.00 元，到账以微信为准），待收 5.00 元";
        // When the answer names neither part, the brackets are left out altogether instead of
        // showing zero amounts.
        QTest::newRow("neither part") << QJsonObject{{"refund_amount", 8}, {"not_pay", 2.5}}
                                      << "已退款 8.00 元，待收 2.50 元";
    }
    void refundToast()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, text);
        // Called without a workbench: the text depends on the refund's answer alone.
        QCOMPARE(PosPayments::refundToast(RefundResult::fromJson(answer)), text);
    }

    void refundOrder_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("orderId");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Amounts that are not a positive, finite number of fen are refused at the desk with one
        // message and no request. 0.004 yuan rounds to 0 fen and so falls under it, although it is
        // greater than zero.
        QTest::newRow("zero") << 0.0 << qint64(40) << QStringList{} << "退款金额需大于 0";
        QTest::newRow("negative") << -3.0 << qint64(40) << QStringList{} << "退款金额需大于 0";
        QTest::newRow("less than a fen") << 0.004 << qint64(40) << QStringList{} << "退款金额需大于 0";
        // NaN fails every comparison, so a check written as amount <= 0 alone would let it
        // through.
        QTest::newRow("not a number") << nan << qint64(40) << QStringList{} << "退款金额需大于 0";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(40) << QStringList{}
                                  << "退款金额需大于 0";
        QTest::newRow("current order") << 8.0 << qint64(40)
                                       << QStringList{"POST /dish_orders/40/refund", "GET /dish_orders/40",
                                                      "GET /dining_tables", "GET /dish_orders"}
                                       << "已退款 8.00 元，待收 0.00 元";
        // A refund on another order skips the read of the pane's order but still reloads the
        // tables and held orders.
        QTest::newRow("another order") << 8.0 << qint64(55)
                                       << QStringList{"POST /dish_orders/55/refund", "GET /dining_tables",
                                                      "GET /dish_orders"}
                                       << "已退款 8.00 元，待收 0.00 元";
    }
    void refundOrder()
    {
        QFETCH(double, amount);
        QFETCH(qint64, orderId);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "checkouted"}}));
        // The answer gives no not_pay, which is why the expected toast ends in 待收 0.00 元.
        rig.backend.enqueue("POST", order(orderId, "/refund"),
                            FakeAnswer::ok(QJsonObject{{"refund_amount", 8}}).after(60));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "refunded"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = rig.pos->payments().refundOrder(orderId, amount);
        // Set while the refund is out, which the 60 ms delay shows; a refund refused at the desk
        // must not have left it on.
        QCOMPARE(rig.pos->state().busy, !log.isEmpty());
        const auto result = finish(std::move(running));
        QCOMPARE(result.has_value(), !log.isEmpty());
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast, toast);
        // Order 40 turns to refunded only by being read again. In the refused rows and for order
        // 55 it must still be checkouted.
        QCOMPARE(rig.pos->state().order->status, orderId == 40 && !log.isEmpty() ? "refunded" : "checkouted");
    }

    // A refund whose answer came but cannot be read: the desk cannot tell what was refunded, so it
    // reads the order again and says the outcome is unknown, as after a lost answer.
    void unreadableRefundAnswerIsAnUnknownOutcome_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        // Both rows are success envelopes, so the back-end accepted the refund; it is the content
        // the desk cannot use. Taking that for a refusal would invite a second refund.
        QTest::newRow("an amount beyond what the desk holds") << FakeAnswer::ok(QJsonObject{{"refund_amount", 1e17}});
        QTest::newRow("data that is no object") << FakeAnswer::ok(QJsonValue(42));
    }
    void unreadableRefundAnswerIsAnUnknownOutcome()
    {
        QFETCH(FakeAnswer, answer);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "checkouted"}}));
        rig.backend.enqueue("POST", order(40, "/refund"), answer);
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "refunded"}})));
        // The unreadable answer must be dealt with inside refundOrder() and not be raised to the
        // caller.
        QVERIFY(!waitForFailure(rig.pos->payments().refundOrder(40, 8)));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/refund", "GET /dish_orders/40"}));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("没收到退款结果，已重新读取订单，请看「已收」再决定是否重退"));
        QCOMPARE(rig.pos->state().order->status, QStringLiteral("refunded"));
        QVERIFY(!rig.pos->state().busy);
        // The refund is counted as a write without a usable answer, although the back-end did
        // reply.
        QCOMPARE(rig.pos->unansweredWrites(), quint64(1));
    }

    // The order is read again after a write on it; when the cashier has moved to another order
    // before that read is in, the other order stays shown.
    void reReadDoesNotReplaceAnOrderPickedMeanwhile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("write");
        // The three writes that may concern an order other than the one in the pane. The names in
        // the action column are those writeOnOrder40() compares with, reopen being its last case.
        QTest::newRow("refund") << "refund"
                                << "POST /dish_orders/40/refund";
        QTest::newRow("revoked payment") << "revoke"
                                         << "DELETE /dish_order_pay_records/9";
        QTest::newRow("reopened order") << "reopen"
                                        << "POST /dish_orders/40/return_to_order";
    }
    void reReadDoesNotReplaceAnOrderPickedMeanwhile()
    {
        QFETCH(QString, action);
        QFETCH(QString, write);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "checkouted"}}));
        rig.backend.enqueue("POST", order(40, "/refund"), FakeAnswer::ok(QJsonObject{{"refund_amount", 8}}));
        rig.backend.enqueue("DELETE", payRecords + "/9", FakeAnswer::ok());
        rig.backend.enqueue("POST", order(40, "/return_to_order"), FakeAnswer::ok());
        // The read of order 40 takes 150 ms, which leaves time to move to another order before it
        // is in.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}})).after(150));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = writeOnOrder40(rig.pos.get(), action);
        // Waits until the read is on its way. Adopting order 41 any earlier would test a switch
        // before the read and not one during it.
        QTRY_COMPARE(rig.backend.count("GET", order(40)), 1);
        rig.adopt(PosJson::order(41, {{"status", "confirmed"}}));
        // The write still counts as done, since it succeeded on order 40; only the display of its
        // result is given up.
        QVERIFY(finish(std::move(running)));
        QCOMPARE(rig.log().first(), write);
        QCOMPARE(rig.pos->state().order->id, 41);
        // The message about the write is still shown, so the cashier learns of it while looking at
        // order 41.
        QVERIFY(rig.pos->state().toast);
    }

    void refundRefusedByTheBackEnd()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "checkouted"}}));
        rig.backend.enqueue("POST", order(40, "/refund"), FakeAnswer::envelope(1, "退款金额超过已收"));
        // A sum above what was received passes the desk's own check, which looks only at the
        // amount itself; the limit is the back-end's to enforce.
        QVERIFY(!finish(rig.pos->payments().refundOrder(40, 500)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("退款金额超过已收"));
        // The order is read once after the refusal, while tables and held orders are left as they
        // are.
        QCOMPARE(rig.log(), (QStringList{"POST /dish_orders/40/refund", "GET /dish_orders/40"}));
        QVERIFY(!rig.pos->state().busy);
    }
};

// Supplies main() with an event loop but no GUI. The .moc include below covers both Q_OBJECT
// classes defined in this file, HeldNotes and the test class.
QTEST_GUILESS_MAIN(PosPaymentsTest)
#include "tst_pos_payments.moc"
