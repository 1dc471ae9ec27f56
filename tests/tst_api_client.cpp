// The HTTP client against the fake back-end, over real sockets, with time on a ManualClock.

#include "core/api/api_client.h"
#include "core/config/app_config.h"
#include "core/network/network_monitor.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"

#include "fake_backend.h"
#include "manual_clock.h"
#include "scripted_connectivity_source.h"
#include "task_outcome.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

#include <sys/resource.h>

namespace {

// The peak resident memory of this process so far, in KiB.
long peakKiB()
{
    // The figure is a high-water mark that does not fall when memory is freed, so the difference
    // of two readings shows just the growth beyond the earlier peak, and is 0 when the process
    // stayed below it. Linux gives ru_maxrss in KiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The request log's lines while it lives.
struct LogCapture
{
    // Static because the handler below is a lambda without captures, turned into a plain function
    // pointer: it has no way to reach an instance. Two captures alive at once would therefore
    // share this list.
    static inline QStringList lines;
    QtMessageHandler previous;

    LogCapture()
    {
        // The list outlives each capture, so lines of an earlier test row have to go before the
        // handler starts to add new ones.
        lines.clear();
        // Installing returns the handler that was active, which the destructor puts back. While
        // the capture lives, messages of other categories are dropped and not passed on.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (QByteArray(context.category) == "canteen.http")
                lines.append(message);
        });
    }
    // Restoring in the destructor also covers a failed QVERIFY, which returns from the test
    // function early.
    ~LogCapture() { qInstallMessageHandler(previous); }
    QString all() const { return lines.join(QLatin1Char('\n')); }
};

QVariant none()
{
    // An invalid QVariant stands for "no number expected" in the data tables; optionalInt() turns
    // it into an empty optional.
    return QVariant();
}

std::optional<int> optionalInt(const QVariant &value)
{
    // QVariant(404) becomes 404 and QVariant() becomes nullopt, so a table cell compares directly
    // with statusCode() and code(). A cell holding 0 would still count as a value.
    return value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
}

// A delete's outcome in the shape the other operations have.
QCoro::Task<QJsonValue> deleteAsValue(ApiClient *client, QString path)
{
    // A failure is thrown out of this co_await and passes on to whoever awaits the outer task, so
    // the null value below is reached on success alone. The path is a by-value parameter and so
    // lives in the coroutine's frame; the client is a bare pointer and must outlive the task.
    co_await client->deleteData(path);
    co_return QJsonValue();
}

// The four operations as a table column, so that one test body can serve reads and writes alike;
// Rig::run() makes the call and methodOf() names the HTTP method to expect.
enum class Op {
    GetData,
    PostData,
    PutData,
    DeleteData
};

// Everything one client needs, wired to a fresh fake back-end and a driven clock.
struct Rig
{
    // The order of these members matters: the session is built on the storage and the monitor on
    // the connectivity source, so each of those two must come before its user.
    FakeBackend backend;
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session{&storage};
    ScriptedConnectivitySource connectivity;
    NetworkMonitor monitor{&connectivity};
    // Held by pointer because its settings need the address of the running back-end, known only in
    // the constructor's body. As the last member it is destroyed first, while the session, monitor
    // and clock it was given still exist.
    std::unique_ptr<ApiClient> client;

    // A maxAnswerBytes of 0 leaves the transport's own default cap in place;
    // answerPastItsCapFails() passes a small one to reach it quickly.
    explicit Rig(bool logRequests = false, qint64 maxAnswerBytes = 0)
    {
        ApiTransportSettings settings;
        settings.baseUrl = backend.baseUrl();
        settings.logRequests = logRequests;
        if (maxAnswerBytes > 0)
            settings.maxAnswerBytes = maxAnswerBytes;
        client = std::make_unique<ApiClient>(settings, &session, &monitor, &clock);
        // Waits until the start has finished, so a test can change the connectivity straight away
        // without racing it.
        QCoro::waitFor(monitor.start());
    }

    // Returns after the save is complete, so a request made next already sees the token.
    void signIn(const QString &token) { QCoro::waitFor(session.save(token)); }

    // Starts the call and returns at once. The outcome is shared with the running task: the caller
    // waits for done, then looks at value or error. Both write bodies are a fixed {"id": 1}, since
    // the tests using this look at the answer and not at the body.
    std::shared_ptr<TaskOutcome<QJsonValue>> run(Op op, const QString &path)
    {
        // There is no default branch, so a compiler can warn when a new Op is missing here.
        switch (op) {
        case Op::GetData: return startTask(client->getData(path));
        case Op::PostData: return startTask(client->postData(path, JsonBody{{"id", 1}}));
        case Op::PutData: return startTask(client->putData(path, JsonBody{{"id", 1}}));
        // deleteData() has no result of its own to hand on, so it goes through the wrapper to fit
        // the common outcome type.
        case Op::DeleteData: return startTask(deleteAsValue(client.get(), path));
        }
        // Reached just for a value outside the enum; the result is then a null pointer.
        return {};
    }
};

QByteArray methodOf(Op op)
{
    // These names are both the key for queueing an answer and the key for counting requests, so
    // they must equal the method the client really sends for the operation.
    switch (op) {
    case Op::GetData: return "GET";
    case Op::PostData: return "POST";
    case Op::PutData: return "PUT";
    case Op::DeleteData: return "DELETE";
    }
    return {};
}

} // namespace

// Lets the two enums travel through addColumn() and QFETCH. The macro has to stand at global
// scope, which is why it comes after the unnamed namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(ApiException::Delivery)

class TestApiClient : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data is not a test itself:
    // it fills the rows for the slot of the same name without the suffix. The pairing is by name
    // alone, so both must be renamed together.
    void answers_data();
    void answers();
    void retries_data();
    void retries();
    void offlineRefusal_data();
    void offlineRefusal();
    void writeDelivery_data();
    void writeDelivery();
    void goingOfflineDuringRetryWaitSendsNothingMore();
    void listTotals_data();
    void listTotals();
    void bearerHeader_data();
    void bearerHeader();
    void queryValuesAreStrictlyEncoded();
    void bodyGoesOutAsWritten();
    void connectTimeout();
    void requestLogMasksSecrets();
    void requestLogMasksCodesAndPhones_data();
    void requestLogMasksCodesAndPhones();
    void localAddresses_data();
    void localAddresses();
    void clearTextOnlyToThisMachine_data();
    void clearTextOnlyToThisMachine();
    void redirectStaysOnTheWeb_data();
    void redirectStaysOnTheWeb();
    void tokenGoesOutOnlyAsABearerToken_data();
    void tokenGoesOutOnlyAsABearerToken();
    void endlessErrorAnswerStaysBounded_data();
    void endlessErrorAnswerStaysBounded();
    void answerPastItsCapFails_data();
    void answerPastItsCapFails();
    void downloadDeadlineEndsOnlyAnErrorAnswer_data();
    void downloadDeadlineEndsOnlyAnErrorAnswer();
    void downloadStreamsIntoTheSink();
    void downloadErrorKeepsTheSinkEmpty();
    void receiveTimeoutCountsFromTheLastData();
    void tricklingAnswerEndsAtTheDeadline_data();
    void tricklingAnswerEndsAtTheDeadline();
    void cancelIsToldApartFromTimeout();
};

// One attempt, one answer: the envelope and error-body rules.
void TestApiClient::answers_data()
{
    // The << chain of a row must follow the order and the exact types of these columns, and QFETCH
    // finds them again by name and type. A mismatch shows up at run time, not when compiling.
    QTest::addColumn<Op>("op");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("message"); // empty: success
    // Both numbers are QVariant columns because "absent" has to be told apart from 0.
    QTest::addColumn<QVariant>("statusCode");
    QTest::addColumn<QVariant>("code");

    const QJsonObject order{{"id", 7}, {"amount", 12.5}};
    // An empty message is what answers() takes as the mark of an expected success.
    const QString none_;
    QTest::newRow("code 0 gives data") << Op::GetData << FakeAnswer::ok(order) << QJsonValue(order) << none_ << none()
                                       << none();
    // The envelope need not carry a code: an absent one, or a null one as in the next row, counts
    // like 0.
    QTest::newRow("code absent is success")
        << Op::GetData << FakeAnswer::json(QJsonObject{{"data", 5}}) << QJsonValue(5) << none_ << none() << none();
    QTest::newRow("code null is success") << Op::PostData << FakeAnswer::raw(200, R"({"code":null,"data":"x"})")
                                          << QJsonValue("x") << none_ << none() << none();
    // Missing data is not a failure: the call succeeds with a JSON null, which is what a default
    // QJsonValue holds.
    QTest::newRow("data missing is null")
        << Op::PutData << FakeAnswer::raw(200, R"({"code":0,"msg":"ok"})") << QJsonValue() << none_ << none() << none();
    // An empty body is accepted with status 204; the row "empty body with 200" below shows the
    // same emptiness as a format error.
    QTest::newRow("204 with empty body is null data")
        << Op::PostData << FakeAnswer::noContent() << QJsonValue() << none_ << none() << none();
    // A delete hands back no data, so a refusal inside the envelope could go unnoticed if the call
    // looked at the HTTP status alone.
    QTest::newRow("delete checks the envelope too")
        << Op::DeleteData << FakeAnswer::envelope(3, QStringLiteral("这张单刚被其他终端改过")) << QJsonValue()
        << QStringLiteral("这张单刚被其他终端改过") << QVariant(3) << QVariant(3);
    QTest::newRow("code 3 with msg") << Op::PostData << FakeAnswer::envelope(3, QStringLiteral("版本已过期"))
                                     << QJsonValue() << QStringLiteral("版本已过期") << QVariant(3) << QVariant(3);
    QTest::newRow("code 2 with msg") << Op::PostData << FakeAnswer::envelope(2, QStringLiteral("桌台已有订单"))
                                     << QJsonValue() << QStringLiteral("桌台已有订单") << QVariant(2) << QVariant(2);
    QTest::newRow("envelope code 401") << Op::GetData << FakeAnswer::envelope(401, QStringLiteral("登录已失效"))
                                       << QJsonValue() << QStringLiteral("登录已失效") << QVariant(401)
                                       << QVariant(401);
    // The HTTP status is 200 here, yet statusCode() is expected to be 3: for a failure told by the
    // envelope, its code fills both numbers. JSON has a single number type, so 3.0 has to read as
    // 3.
    QTest::newRow("code 3.0 counts as integer") << Op::GetData << FakeAnswer::raw(200, R"({"code":3.0,"msg":"m"})")
                                                << QJsonValue() << QStringLiteral("m") << QVariant(3) << QVariant(3);
    // The text "0" is not the number 0, so this is a failure although data is present. Text gives
    // no usable number, so both codes stay empty, and with no msg the general message steps in.
    QTest::newRow("code text 0 without msg fails with empty codes")
        << Op::GetData << FakeAnswer::raw(200, R"({"code":"0","data":1})") << QJsonValue() << QStringLiteral("请求失败")
        << none() << none();
    // A null msg is treated like a missing one, while the code 5 is still reported.
    QTest::newRow("code 5 with msg null") << Op::GetData << FakeAnswer::raw(200, R"({"code":5,"msg":null})")
                                          << QJsonValue() << QStringLiteral("请求失败") << QVariant(5) << QVariant(5);
    // This body is valid JSON, but not an object, and so cannot be an envelope; it gets the same
    // message as a body that is not JSON.
    QTest::newRow("array body") << Op::GetData << FakeAnswer::json(QJsonArray{1, 2}) << QJsonValue()
                                << QStringLiteral("服务端返回格式异常") << none() << none();
    QTest::newRow("text body") << Op::GetData << FakeAnswer::raw(200, "hello") << QJsonValue()
                               << QStringLiteral("服务端返回格式异常") << none() << none();
    QTest::newRow("empty body with 200") << Op::PostData << FakeAnswer::raw(200, "") << QJsonValue()
                                         << QStringLiteral("服务端返回格式异常") << none() << none();
    // With an HTTP error the two numbers part: statusCode() is the HTTP 404 and code() is the
    // body's 40401.
    QTest::newRow("404 with msg and code")
        << Op::GetData << FakeAnswer::json(QJsonObject{{"code", 40401}, {"msg", "找不到订单"}}, 404) << QJsonValue()
        << QStringLiteral("找不到订单") << QVariant(404) << QVariant(40401);
    // Without msg the text comes from error. The code "E_GONE" is not a number, so code() stays
    // empty while the HTTP status is kept.
    QTest::newRow("404 with error and text code")
        << Op::GetData << FakeAnswer::json(QJsonObject{{"code", "E_GONE"}, {"error", "订单已删除"}}, 404)
        << QJsonValue() << QStringLiteral("订单已删除") << QVariant(404) << none();
    QTest::newRow("msg null falls back to error")
        << Op::PostData << FakeAnswer::raw(400, R"({"msg":null,"error":"参数错误"})") << QJsonValue()
        << QStringLiteral("参数错误") << QVariant(400) << none();
    // The body's code 1 is not reported here: with neither msg nor error the message is built from
    // the HTTP status, and code() is expected to be empty.
    QTest::newRow("404 without msg or error")
        << Op::GetData << FakeAnswer::json(QJsonObject{{"code", 1}}, 404) << QJsonValue()
        << QStringLiteral("请求失败(404)") << QVariant(404) << none();
    // A body that cannot be read as JSON does not turn into the format error of a 200; the HTTP
    // status still decides the message.
    QTest::newRow("401 with text body") << Op::PutData << FakeAnswer::raw(401, "unauthorized") << QJsonValue()
                                        << QStringLiteral("请求失败(401)") << QVariant(401) << none();
    QTest::newRow("401 envelope over HTTP")
        << Op::GetData << FakeAnswer::json(QJsonObject{{"code", 401}, {"msg", "请重新登录"}}, 401) << QJsonValue()
        << QStringLiteral("请重新登录") << QVariant(401) << QVariant(401);
}

void TestApiClient::answers()
{
    QFETCH(Op, op);
    QFETCH(FakeAnswer, answer);
    QFETCH(QJsonValue, data);
    QFETCH(QString, message);
    QFETCH(QVariant, statusCode);
    QFETCH(QVariant, code);

    Rig rig;
    // The answer has to be queued before the request starts, under the same method and path the
    // client will use.
    rig.backend.enqueue(methodOf(op), "/api/merchant/canteen/v1/thing", answer);
    auto out = rig.run(op, "/api/merchant/canteen/v1/thing");
    QTRY_VERIFY(out->done);

    // One request for every row: neither an HTTP error such as 404 nor a failure in the envelope
    // leads to a second attempt, for reads as well as writes.
    QCOMPARE(rig.backend.count(methodOf(op), "/api/merchant/canteen/v1/thing"), 1);
    if (message.isEmpty()) {
        // Checked before value is dereferenced; on a failure the error's text is printed instead.
        QVERIFY2(!out->error, qPrintable(out->errorText()));
        QCOMPARE(*out->value, data);
    } else {
        // Makes sure the error is an API error before the lines below dereference it.
        QVERIFY(out->apiError());
        QCOMPARE(out->apiError()->message(), message);
        QCOMPARE(out->apiError()->statusCode(), optionalInt(statusCode));
        QCOMPARE(out->apiError()->code(), optionalInt(code));
        // what() carries the same message as UTF-8 bytes, so code that catches a plain
        // std::exception sees it too.
        QCOMPARE(QString::fromUtf8(out->apiError()->what()), message);
    }
}

// Several attempts: which failures are retried, how long the client waits, what is sent.
void TestApiClient::retries_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<FakeAnswer>>("answers");
    QTest::addColumn<int>("sent");
    // The pauses between attempts in milliseconds, in order. The 20 s time-outs of unanswered
    // attempts are driven by the test but not listed here.
    QTest::addColumn<QList<qint64>>("waits");
    QTest::addColumn<QString>("message"); // empty: success with data 42
    QTest::addColumn<QVariant>("statusCode");

    const FakeAnswer ok = FakeAnswer::ok(42);
    const FakeAnswer unavailable = FakeAnswer::raw(503, "");
    const FakeAnswer silent = FakeAnswer::hang();
    const QString success;
    // Traced: 503, a wait of 400 ms, 503, a wait of 800 ms, then 42. That makes three requests and
    // two waits.
    QTest::newRow("read: 503 twice, then data") << Op::GetData << QList<FakeAnswer>{unavailable, unavailable, ok} << 3
                                                << QList<qint64>{400, 800} << success << none();
    QTest::newRow("read: receive time-out twice, then data")
        << Op::GetData << QList<FakeAnswer>{silent, silent, ok} << 3 << QList<qint64>{400, 800} << success << none();
    // The ok at the end is bait: a fourth attempt would fetch it and succeed, and the row would
    // fail. The third answer alone has a msg, so the expected text proves that the last failure is
    // the one reported.
    QTest::newRow("read: three 503 report the third")
        << Op::GetData
        << QList<FakeAnswer>{unavailable, unavailable, FakeAnswer::json(QJsonObject{{"msg", "维护中"}}, 503), ok} << 3
        << QList<qint64>{400, 800} << QStringLiteral("维护中") << QVariant(503);
    // No answer came in, so there is no status to report, unlike the row above.
    QTest::newRow("read: three time-outs")
        << Op::GetData << QList<FakeAnswer>{silent, silent, silent, ok} << 3 << QList<qint64>{400, 800}
        << QStringLiteral("请求超时，请检查网络") << none();
    // Qt itself sends a GET again once when the connection drops unanswered, so the count of
    // requests is Qt's business here (-1: not checked).
    QTest::newRow("read: dropped connections, then data")
        << Op::GetData << QList<FakeAnswer>{FakeAnswer::drop(), FakeAnswer::drop(), FakeAnswer::drop(), ok} << -1
        << QList<qint64>{400, 800} << success << none();
    QTest::newRow("read: 404 is not retried") << Op::GetData << QList<FakeAnswer>{FakeAnswer::raw(404, ""), ok} << 1
                                              << QList<qint64>{} << QStringLiteral("请求失败(404)") << QVariant(404);
    // The 500 here is the envelope's code and not an HTTP status, so the back-end has given a
    // definite answer and asking again is not expected.
    QTest::newRow("read: envelope failure is not retried")
        << Op::GetData << QList<FakeAnswer>{FakeAnswer::envelope(500, QStringLiteral("内部错误")), ok} << 1
        << QList<qint64>{} << QStringLiteral("内部错误") << QVariant(500);
    // A dropped connection does not tell whether the server carried out the write, so sending it
    // again could do it twice. The ok left in the queue would turn a second attempt into a visible
    // success.
    QTest::newRow("write: dropped connection is sent once")
        << Op::PostData << QList<FakeAnswer>{FakeAnswer::drop(), FakeAnswer::drop(), ok} << 1 << QList<qint64>{}
        << QStringLiteral("无法连接服务器，请检查网络") << none();
    QTest::newRow("write: put dropped is sent once")
        << Op::PutData << QList<FakeAnswer>{FakeAnswer::drop(), ok} << 1 << QList<qint64>{}
        << QStringLiteral("无法连接服务器，请检查网络") << none();
    QTest::newRow("write: delete dropped is sent once")
        << Op::DeleteData << QList<FakeAnswer>{FakeAnswer::drop(), ok} << 1 << QList<qint64>{}
        << QStringLiteral("无法连接服务器，请检查网络") << none();
    // The same 503 that a read tries again ends a write at once, with the status in the message.
    QTest::newRow("write: 503 is sent once") << Op::PostData << QList<FakeAnswer>{unavailable, ok} << 1
                                             << QList<qint64>{} << QStringLiteral("请求失败(503)") << QVariant(503);
    // Silence leaves a write's fate as open as a dropped connection does, so the one time-out is
    // final.
    QTest::newRow("write: time-out is sent once")
        << Op::PutData << QList<FakeAnswer>{silent, ok} << 1 << QList<qint64>{}
        << QStringLiteral("请求超时，请检查网络") << none();
    QTest::newRow("write: delete time-out is sent once")
        << Op::DeleteData << QList<FakeAnswer>{silent, ok} << 1 << QList<qint64>{}
        << QStringLiteral("请求超时，请检查网络") << none();
}

void TestApiClient::retries()
{
    QFETCH(Op, op);
    QFETCH(QList<FakeAnswer>, answers);
    QFETCH(int, sent);
    QFETCH(QList<qint64>, waits);
    QFETCH(QString, message);
    QFETCH(QVariant, statusCode);

    Rig rig;
    const QString path = QStringLiteral("/api/merchant/canteen/v1/dishes");
    // Queued answers for one method and path are handed out in this order, one for each request
    // that arrives.
    for (const FakeAnswer &answer : answers)
        rig.backend.enqueue(methodOf(op), path, answer);
    auto out = rig.run(op, path);
    // Drive the clock: a short timer is the retry wait (recorded, and nothing may go out before it
    // is over); a long one is the transport's time-out of an unanswered attempt.
    QList<qint64> waited;
    // The client is idle until the clock moves once it is done, waits for a retry (a short timer),
    // or has sent a request that the fake back-end holds unanswered (its receive time-out runs).
    // Waiting for that state, rather than a fixed real time, keeps the test right on a busy machine.
    const auto idleOnClock = [&] {
        if (out->done)
            return true;
        // A negative due time means that no timer is running: the client is between steps and real
        // socket work is still under way.
        if (rig.clock.nextDueMs() < 0)
            return false;
        // Time left on the nearest timer. The retry waits are 400 and 800 ms, while the connect
        // and receive time-outs are 10 s and 20 s, so a limit of 5 s separates the two kinds.
        const qint64 due = rig.clock.nextDueMs() - rig.clock.monotonicMs();
        if (due < 5'000)
            return true;
        // Every retry wait is followed by one more attempt: the latest must have reached the server.
        const qsizetype received = rig.backend.requests().size();
        // With no wait recorded yet, exactly one request must have arrived, and answers.at(0) must
        // be a held one. The size is compared before at() so the index stays in range. A due time
        // of exactly 20 s also rules out the 10 s connect time-out that may still be running.
        return received == waited.size() + 1 && received <= answers.size()
               && answers.at(received - 1).kind == FakeAnswer::Kind::Hang && due == 20'000;
    };
    // Each pass deals with one timer, either a retry wait or a receive time-out, until the call is
    // finished.
    while (!out->done) {
        // The 15 s are real time and bound just a hang; a normal pass ends as soon as the client
        // is idle.
        QVERIFY(QTest::qWaitFor(idleOnClock, 15'000));
        // idleOnClock is also true once the call is done, and then there may be no timer left to
        // read.
        if (out->done)
            break;
        QVERIFY(rig.clock.activeTimers() > 0);
        const qint64 due = rig.clock.nextDueMs() - rig.clock.monotonicMs();
        if (due < 5'000) {
            // Must be recorded before the clock moves: idleOnClock expects one request more than
            // the waits in this list, so after the first 400 ms it looks for the second request.
            waited.append(due);
            const qsizetype before = rig.backend.requests().size();
            // Stops 1 ms short, for instance at 399 of 400, and then gives a request sent too
            // early 20 ms of real time to reach the server.
            rig.clock.advance(due - 1);
            QTest::qWait(20);
            QCOMPARE(rig.backend.requests().size(), before);
            // The last millisecond fires the retry timer and lets the next attempt go out.
            rig.clock.advance(1);
        } else {
            QCOMPARE(due, qint64(20'000)); // the receive time-out
            // At 19,999 ms the attempt must still be waiting; the next millisecond ends it.
            rig.clock.advance(due - 1);
            QVERIFY(!out->done);
            rig.clock.advance(1);
        }
    }
    QTRY_VERIFY(out->done);
    QCOMPARE(waited, waits);
    // A count below 0 marks the row whose number of requests is up to Qt.
    if (sent >= 0)
        QCOMPARE(rig.backend.count(methodOf(op), path), sent);
    if (message.isEmpty()) {
        QVERIFY2(!out->error, qPrintable(out->errorText()));
        // 42 is what the queued ok holds, so the value comes from the last attempt and not from an
        // earlier one.
        QCOMPARE(*out->value, QJsonValue(42));
    } else {
        QVERIFY(out->apiError());
        QCOMPARE(out->apiError()->message(), message);
        QCOMPARE(out->apiError()->statusCode(), optionalInt(statusCode));
    }
}

void TestApiClient::offlineRefusal_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("message");
    // A read just reports the lost network, while the three writes also say that the operation was
    // not submitted, so the cashier knows it can be repeated.
    QTest::newRow("read") << Op::GetData << QStringLiteral("网络已断开，请检查网络后重试");
    QTest::newRow("post") << Op::PostData << QStringLiteral("网络已断开：这次操作没有提交，网络恢复后请重试");
    QTest::newRow("put") << Op::PutData << QStringLiteral("网络已断开：这次操作没有提交，网络恢复后请重试");
    QTest::newRow("delete") << Op::DeleteData << QStringLiteral("网络已断开：这次操作没有提交，网络恢复后请重试");
}

void TestApiClient::offlineRefusal()
{
    QFETCH(Op, op);
    QFETCH(QString, message);
    Rig rig;
    // Reported before the call starts, so the refusal happens ahead of any network traffic.
    rig.connectivity.report(false);
    auto out = rig.run(op, "/api/merchant/canteen/v1/orders");
    QTRY_VERIFY(out->done);
    QVERIFY(out->apiError());
    QCOMPARE(out->apiError()->message(), message);
    QCOMPARE(out->apiError()->statusCode(), std::nullopt);
    QCOMPARE(out->apiError()->code(), std::nullopt);
    // NotSent is the firm statement that the server has not seen the request, in contrast to
    // Unknown after a dropped connection.
    QCOMPARE(out->apiError()->delivery(), ApiException::Delivery::NotSent);
    // A request that slipped out needs a moment to arrive, so the empty log means something only
    // after a short real wait.
    QTest::qWait(20);
    QVERIFY(rig.backend.requests().isEmpty());
}

// What a failed write tells about its fate: only a business answer proves it was not carried out.
void TestApiClient::writeDelivery_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<ApiException::Delivery>("delivery");
    using D = ApiException::Delivery;
    QTest::newRow("envelope refusal") << FakeAnswer::envelope(1, "金额超出待收") << D::Refused;
    QTest::newRow("4xx with a message") << FakeAnswer::json(QJsonObject{{"msg", "无权限"}}, 403) << D::Refused;
    // A 4xx status is enough to count as a refusal, even with nothing in the body.
    QTest::newRow("4xx without a body") << FakeAnswer::raw(404, "") << D::Refused;
    // The body looks like a regular envelope with a code and a msg, yet with a 5xx status it
    // proves nothing about the write: the status outweighs the body.
    QTest::newRow("5xx JSON") << FakeAnswer::json(QJsonObject{{"code", 1}, {"msg", "网关错误"}}, 502) << D::Unknown;
    QTest::newRow("5xx HTML page") << FakeAnswer::raw(502, "<html>Bad Gateway</html>") << D::Unknown;
    // A success status with an unreadable body leaves the outcome open, since the write may well
    // have been carried out.
    QTest::newRow("empty 200") << FakeAnswer::raw(200, "") << D::Unknown;
    QTest::newRow("broken JSON") << FakeAnswer::raw(200, "{\"code\":0,") << D::Unknown;
    QTest::newRow("connection dropped") << FakeAnswer::drop() << D::Unknown;
    // Five bytes of the body arrive and then nothing more; the test has to run the clock for this
    // row to end.
    QTest::newRow("cut short") << FakeAnswer::ok(QJsonObject{{"id", 7}}).stallAfter(5) << D::Unknown;
}

void TestApiClient::writeDelivery()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(ApiException::Delivery, delivery);
    Rig rig;
    rig.backend.enqueue("POST", "/api/x", answer);
    auto out = rig.run(Op::PostData, "/api/x");
    // The other rows end through real socket events, so just the stalled answer needs the clock to
    // move.
    if (answer.stallAfterBytes >= 0) {
        // Once the request has gone out only the receive time-out is left to run: the connect
        // time-out (10 s from the start) is no longer among the timers.
        const qint64 connectDue = rig.clock.monotonicMs() + ApiTransportSettings().connectTimeout.count();
        // Both conditions are needed: a jump of 20 s made while the connect timer is still running
        // would pass its 10 s mark and end the attempt for another reason.
        QTRY_VERIFY(rig.backend.count("POST", "/api/x") == 1 && !rig.clock.dueTimes().contains(connectDue));
        rig.clock.advance(ApiTransportSettings().receiveTimeout.count()); // no data for the receive time-out
    }
    QTRY_VERIFY(out->done);
    QVERIFY(out->apiError());
    QCOMPARE(out->apiError()->delivery(), delivery);
    // outcomeUnknown() must be true for Unknown and false for Refused.
    QCOMPARE(out->apiError()->outcomeUnknown(), delivery == ApiException::Delivery::Unknown);
    // Even the answers that leave the outcome open do not make the client send the write again.
    QCOMPARE(rig.backend.count("POST", "/api/x"), 1);
}

void TestApiClient::goingOfflineDuringRetryWaitSendsNothingMore()
{
    Rig rig;
    const QString path = QStringLiteral("/api/merchant/canteen/v1/tables");
    rig.backend.enqueue("GET", path, FakeAnswer::raw(503, ""));
    // This answer would turn a second attempt into a success, so a retry made while offline could
    // not stay hidden.
    rig.backend.enqueue("GET", path, FakeAnswer::ok(1));
    auto out = rig.run(Op::GetData, path);
    QVERIFY(rig.backend.waitForRequests(1));
    // The clock has not moved yet, so the due time of 400 is the first retry wait itself, and
    // reaching it shows that the 503 has been dealt with.
    QTRY_COMPARE(rig.clock.nextDueMs(), qint64(400));

    // The network is lost in the middle of the wait; the check has to come after the wait, just
    // before the next attempt.
    rig.connectivity.report(false);
    rig.clock.advance(400);
    QTRY_VERIFY(out->done);
    QVERIFY(out->apiError());
    // The message is the offline one and not that of the 503 which started the wait.
    QCOMPARE(out->apiError()->message(), QStringLiteral("网络已断开，请检查网络后重试"));
    QTest::qWait(20);
    QCOMPARE(rig.backend.requests().size(), 1);
}

void TestApiClient::listTotals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("total");
    // Both fields are present and differ, so the 40 shows that total_count takes precedence over
    // total.
    QTest::newRow("total_count") << QByteArray(R"({"code":0,"data":[{"id":1}],"total_count":40,"total":9})") << 1 << 40;
    QTest::newRow("total when total_count is null")
        << QByteArray(R"({"code":0,"data":[{"id":1},{"id":2}],"total_count":null,"total":9})") << 2 << 9;
    // A number written as text is accepted for the total, whereas the envelope's code does not
    // accept text.
    QTest::newRow("total_count as text 12") << QByteArray(R"({"data":[1,2,3],"total_count":"12"})") << 3 << 12;
    // With no readable total the number of entries received stands in, here 3.
    QTest::newRow("unreadable total gives the entries")
        << QByteArray(R"({"data":[{},{},{}],"total":"many"})") << 3 << 3;
    // 2.5 is not cut down to 2: it counts as unreadable, and the single entry gives 1.
    QTest::newRow("fractional total gives the entries") << QByteArray(R"({"data":[{}],"total":2.5})") << 1 << 1;
    QTest::newRow("no total gives the entries") << QByteArray(R"({"code":0,"data":[{},{}]})") << 2 << 2;
    // The two results are independent: data of the wrong kind yields no entries, while the total
    // of 5 is still taken from the body.
    QTest::newRow("data an object gives an empty list")
        << QByteArray(R"({"code":0,"data":{"id":1},"total":5})") << 0 << 5;
    // A successful envelope without data is an empty list and not an error.
    QTest::newRow("data missing") << QByteArray(R"({"code":0})") << 0 << 0;
}

void TestApiClient::listTotals()
{
    QFETCH(QByteArray, body);
    QFETCH(int, entries);
    QFETCH(int, total);
    Rig rig;
    // The answer is queued under the path alone, although the request carries page=1 as a query.
    rig.backend.enqueue("GET", "/api/merchant/canteen/v1/orders", FakeAnswer::raw(200, body));
    auto out = startTask(rig.client->getList("/api/merchant/canteen/v1/orders", {{"page", 1}}));
    QTRY_VERIFY(out->done);
    QVERIFY(out->value);
    QCOMPARE(out->value->data.size(), entries);
    QCOMPARE(out->value->total, total);
}

// The bearer header: from the session at the moment of the request, and only to the base host.
void TestApiClient::bearerHeader_data()
{
    // An invalid value skips the sign-in altogether, whereas an empty string signs in with an
    // empty token; both must lead to a request without the header.
    QTest::addColumn<QVariant>("token"); // invalid: never signed in
    QTest::addColumn<QString>("where"); // "path", "same host", "other host", "redirect away"
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("no token") << QVariant() << "path" << QByteArray();
    QTest::newRow("empty token") << QVariant(QString()) << "path" << QByteArray();
    QTest::newRow("token on a path") << QVariant("tok-1") << "path" << QByteArray("Bearer tok-1");
    QTest::newRow("token on the base host") << QVariant("tok-1") << "same host" << QByteArray("Bearer tok-1");
    // The other host is "localhost", which still reaches the same fake back-end, so the test can
    // see what would have been sent to a foreign host.
    QTest::newRow("no token to another host") << QVariant("tok-1") << "other host" << QByteArray();
    // The first request goes to the base host and would rightly carry the token; the header must
    // be gone from the request that follows the redirect.
    QTest::newRow("no token after a redirect away") << QVariant("tok-1") << "redirect away" << QByteArray();
}

void TestApiClient::bearerHeader()
{
    QFETCH(QVariant, token);
    QFETCH(QString, where);
    QFETCH(QByteArray, authorization);
    Rig rig;
    if (token.isValid())
        rig.signIn(token.toString());
    const QString path = QStringLiteral("/pkg/desk.exe");
    // All four ways end at this path, so the final request can be checked in one place below.
    rig.backend.enqueue("GET", path, FakeAnswer::ok(1));

    // Two outcome types are in play: the transport returns a raw response and the client returns
    // the envelope's data. Just one of the two pointers is set in a run.
    std::shared_ptr<TaskOutcome<TransportResponse>> out;
    std::shared_ptr<TaskOutcome<QJsonValue>> read;
    // A bare path goes through getData(), which adds the base address; a full address has to go
    // through the transport.
    if (where == QLatin1String("path")) {
        read = rig.run(Op::GetData, path);
        QTRY_VERIFY(read->done);
        QVERIFY(read->value);
    } else {
        QUrl url(where == QLatin1String("same host") ? rig.backend.baseUrl() + path
                                                     : rig.backend.urlOn(QStringLiteral("localhost"), path));
        if (where == QLatin1String("redirect away")) {
            // The base host answers /download with a 302 to the same package under the other host
            // name, and the start address is then swapped for /download.
            rig.backend.enqueue("GET", "/download", FakeAnswer::raw(302, "").withHeader("Location", url.toEncoded()));
            url = QUrl(rig.backend.baseUrl() + "/download");
        }
        out = startTask(rig.client->transport()->get(url));
        QTRY_VERIFY(out->done);
        QVERIFY(out->value);
        // The transport follows the redirect itself, so the status seen here is that of the final
        // answer and not the 302.
        QCOMPARE(out->value->status, 200);
    }
    const FakeRequest request = rig.backend.last();
    // Confirms that the last request is the one for the package and not the /download that led to
    // it; the header checks below depend on that.
    QCOMPARE(request.path, path);
    QCOMPARE(request.header("Authorization"), authorization);
    // header() alone cannot tell a missing header from an empty one, as both compare equal to an
    // empty array; this line requires the header to be really absent.
    QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
}

void TestApiClient::queryValuesAreStrictlyEncoded()
{
    Rig rig;
    rig.backend.enqueue("GET", "/api/merchant/v1/members", FakeAnswer::ok(QJsonArray{}));
    auto out = startTask(
        rig.client->getData("/api/merchant/v1/members", {{"keyword", "A+B &=中"}, {"page", 2}, {"phone", "+86 138"}}));
    QTRY_VERIFY(out->done);
    QVERIFY(out->value);
    const FakeRequest request = rig.backend.last();
    // A bare + may be read as a blank by the receiving side, so it goes out as %2B and the blank
    // as %20. & and = inside a value would split it and become %26 and %3D. 中 is sent as its three
    // UTF-8 bytes, E4 B8 AD.
    QCOMPARE(request.rawQuery, QByteArray("keyword=A%2BB%20%26%3D%E4%B8%AD&page=2&phone=%2B86%20138"));
    // Decoding gives the typed text back, which shows that nothing was encoded twice.
    QCOMPARE(request.queryValue("keyword"), QStringLiteral("A+B &=中"));
    QCOMPARE(request.queryValue("phone"), QStringLiteral("+86 138"));
}

void TestApiClient::bodyGoesOutAsWritten()
{
    Rig rig;
    rig.backend.enqueue("POST", "/api/merchant/canteen/v1/dish_order_items", FakeAnswer::ok());
    // The price is a whole 12 given as money, next to plain whole numbers, so the row shows how
    // the two kinds are written differently.
    auto out = startTask(rig.client->postData("/api/merchant/canteen/v1/dish_order_items",
                                              JsonBody{{"order_id", 12}, {"price", BodyValue::money(12)}, {"qty", 2}}));
    QTRY_VERIFY(out->done);
    QVERIFY(out->value);
    const FakeRequest request = rig.backend.last();
    // Compared as bytes, because a JSON parser would see 12 and 12.0 as the same number. The money
    // value keeps its decimal, while order_id and qty stay plain integers.
    QCOMPARE(request.body, QByteArray(R"({"order_id":12,"price":12.0,"qty":2})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
}

// A port whose accept queue is full: the kernel drops further SYNs, so a connect never completes.
void TestApiClient::connectTimeout()
{
    QTcpServer stalled;
    // Has to be set before listen(), which hands the size of the queue to the system.
    stalled.setListenBacklogSize(0);
    QVERIFY(stalled.listen(QHostAddress::LocalHost, 0));
    // Nothing takes connections out of the queue from here on, so one that gets in stays there.
    stalled.pauseAccepting();
    // Occupies the queue for the whole test; it must stay connected, or a place would become free
    // for the client.
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, stalled.serverPort());
    QVERIFY(filler.waitForConnected(2000));
    // A trial connection shows whether this kernel really leaves further connects hanging. If it
    // gets through, the time-out cannot be provoked and the test is skipped.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, stalled.serverPort());
    if (probe.waitForConnected(300))
        QSKIP("this kernel completes connects beyond the accept queue");
    // Ends the trial so that it no longer competes with the client's own connect.
    probe.abort();

    // Wired by hand because Rig points its client at the fake back-end, while this one must talk
    // to the blocked port.
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session(&storage);
    ScriptedConnectivitySource connectivity;
    NetworkMonitor monitor(&connectivity);
    ApiClient client(ApiTransportSettings{QStringLiteral("http://127.0.0.1:%1").arg(stalled.serverPort())}, &session,
                     &monitor, &clock);
    // A write, because it is not repeated: the first time-out ends the call, with no retry waits
    // to drive.
    auto out = startTask(client.postData("/api/merchant/canteen/v1/orders"));
    // Lets the attempt begin and set its timer, since advancing the clock before that would not
    // count towards the 10 s.
    QTest::qWait(50);
    // At 9,999 ms the call is still open and the next millisecond ends it, so the connect limit is
    // exactly 10 s.
    clock.advance(9'999);
    QVERIFY(!out->done);
    clock.advance(1);
    QTRY_VERIFY(out->done);
    QVERIFY(out->apiError());
    QCOMPARE(out->apiError()->message(), QStringLiteral("请求超时，请检查网络"));
}

void TestApiClient::requestLogMasksSecrets()
{
    // Static for the handler, which cannot capture, and emptied next because it keeps its contents
    // between runs.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (QByteArray(context.category) == "canteen.http")
                lines.append(message);
        });

    Rig rig(true);
    // Gives the request an Authorization header, so there is a token that must stay out of the
    // log.
    rig.signIn(QStringLiteral("secret-token-9"));
    rig.backend.enqueue("POST", "/api/merchant/v1/login", FakeAnswer::ok(QJsonObject{{"token", "t"}}));
    auto out = startTask(rig.client->postData(
        "/api/merchant/v1/login", JsonBody{{"account", "cashier01"}, {"password", "hunter2"}, {"shop_id", 3}}));
    QTRY_VERIFY(out->done);
    // The mark against which the quiet client is measured below: its request must add no line.
    const qsizetype logged = lines.size();
    {
        // With a production address the log is off.
        Rig quiet(false);
        quiet.backend.enqueue("GET", "/api/merchant/v1/me", FakeAnswer::ok());
        auto read = startTask(quiet.client->getData("/api/merchant/v1/me"));
        QTRY_VERIFY(read->done);
    }
    // Put back before the checks below, since a failing check returns from the function at once.
    qInstallMessageHandler(previous);
    QCOMPARE(lines.size(), logged);

    const QString all = lines.join(QLatin1Char('\n'));
    // The first two checks want secrets absent, and an empty log would satisfy them. The checks
    // for the account, path, header name and status prove that the request was really logged.
    QVERIFY2(!all.contains(QLatin1String("secret-token-9")), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("hunter2")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("cashier01")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("/api/merchant/v1/login")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("Authorization")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("200")), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("\"token\"")), qPrintable(all)); // answer bodies are not logged
    // The masking touches the log alone; the server has to receive the real password.
    QCOMPARE(rig.backend.last().json().value("password").toString(), QStringLiteral("hunter2"));
}

// The codes a customer or a member hands the cashier, and members' phone numbers, stay out of the
// log; the rest of the request is still written.
void TestApiClient::requestLogMasksCodesAndPhones_data()
{
    // The hidden text must not occur anywhere in the log and the shown text must occur exactly as
    // written, mask included.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("queryKey"); // empty: a POST with bodyKey
    QTest::addColumn<QString>("bodyKey");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("shown");
    const QString phone = QStringLiteral("13812345678");
    // The code has 18 digits but the mask has six stars, so the log does not reveal the length
    // either.
    QTest::newRow("scanner payment code") << "/api/merchant/canteen/v1/orders/7/wechat_micropay"
                                          << ""
                                          << "auth_code"
                                          << "134567890123456789"
                                          << "134567890123456789"
                                          << "\"auth_code\":\"******\"";
    QTest::newRow("SMS code") << "/api/merchant/canteen/v1/user_cards"
                              << ""
                              << "vcode"
                              << "826451"
                              << "826451"
                              << "\"vcode\":\"******\"";
    // A phone number keeps its last four digits: of 13812345678 the first seven become stars,
    // leaving *******5678. The hidden text is made of those first seven digits.
    QTest::newRow("phone in a body") << "/api/merchant/canteen/v1/card_charge"
                                     << ""
                                     << "phone" << phone << "1381234"
                                     << "\"phone\":\"*******5678\"";
    QTest::newRow("phone in a query") << "/api/merchant/canteen/v1/card_users"
                                      << "phone"
                                      << "" << phone << "1381234"
                                      << "phone=*******5678";
    // search_key may hold a phone number or a name, so here the value has to be looked at as well
    // as the key.
    QTest::newRow("member search by phone") << "/api/merchant/canteen/v1/user_weixins"
                                            << "search_key"
                                            << "" << phone << "1381234"
                                            << "search_key=*******5678";
    // The same key with a name stays readable. The hidden text is empty because nothing is masked
    // in this row.
    QTest::newRow("member search by name") << "/api/merchant/canteen/v1/user_weixins"
                                           << "search_key"
                                           << ""
                                           << "wangfang"
                                           << ""
                                           << "search_key=wangfang";
}

void TestApiClient::requestLogMasksCodesAndPhones()
{
    QFETCH(QString, path);
    QFETCH(QString, queryKey);
    QFETCH(QString, bodyKey);
    QFETCH(QString, value);
    QFETCH(QString, hidden);
    QFETCH(QString, shown);
    // Declared before the rig and therefore destroyed after it, so lines written while the rig
    // shuts down still go to this handler.
    LogCapture log;
    Rig rig(true);
    std::shared_ptr<TaskOutcome<QJsonValue>> out;
    // An empty query key marks the rows whose value travels in a POST body.
    if (queryKey.isEmpty()) {
        rig.backend.enqueue("POST", path, FakeAnswer::ok());
        out = startTask(rig.client->postData(path, JsonBody{{bodyKey, value}, {"amount", BodyValue::money(12.5)}}));
    } else {
        rig.backend.enqueue("GET", path, FakeAnswer::ok());
        const ApiQuery query{{queryKey, value}, {QStringLiteral("page"), 1}};
        out = startTask(rig.client->getData(path, query));
    }
    QTRY_VERIFY(out->done);
    QVERIFY(out->value);
    const QString all = log.all();
    // Every string contains the empty string, so without this condition the row that hides nothing
    // would fail.
    if (!hidden.isEmpty())
        QVERIFY2(!all.contains(hidden), qPrintable(all));
    QVERIFY2(all.contains(shown), qPrintable(all));
    QVERIFY2(all.contains(path), qPrintable(all));
    // The request itself goes out unchanged.
    const FakeRequest sent = rig.backend.last();
    // Compares with the unmasked value, since masking must work on a copy for the log and not on
    // the request.
    QCOMPARE(queryKey.isEmpty() ? sent.json().value(bodyKey).toString() : sent.queryValue(queryKey), value);
}

// The log is on only when the host itself is this machine, not when the address merely says so.
void TestApiClient::localAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("loopback") << "http://127.0.0.1:8765" << true;
    QTest::newRow("localhost with a path") << "http://localhost:8765/desk/" << true;
    // Host names do not depend on case, so capitals must be recognised too.
    QTest::newRow("localhost in capitals") << "https://LOCALHOST" << true;
    QTest::newRow("IPv6 loopback") << "http://[::1]:8765" << true;
    // The whole range starting with 127 is loopback, not just 127.0.0.1. IPv6 has the single
    // address ::1, which is why ::2 below is foreign.
    QTest::newRow("loopback network") << "http://127.0.0.2:8765" << true;
    QTest::newRow("loopback network's last address") << "http://127.255.255.254" << true;
    QTest::newRow("another IPv6 address") << "http://[::2]:8765" << false;
    QTest::newRow("a shop's LAN address") << "http://192.168.1.20:8080" << false;
    QTest::newRow("production") << "https://pos.shop.cn" << false;
    // The name merely begins with "localhost", so a comparison of the first characters would get
    // it wrong; the next row does the same with the number.
    QTest::newRow("lookalike host") << "https://localhost.evil.com" << false;
    QTest::newRow("loopback as a subdomain") << "https://127.0.0.1.nip.io" << false;
    QTest::newRow("localhost in the path") << "https://pos.shop.cn/localhost/" << false;
    QTest::newRow("loopback in the query") << "https://pos.shop.cn/?via=127.0.0.1" << false;
    // What stands before the @ is a user name; the host is what follows it.
    QTest::newRow("loopback as user name") << "https://127.0.0.1@pos.shop.cn" << false;
    // Without a scheme the text is read as a relative path and has no host at all.
    QTest::newRow("not an address") << "localhost" << false;
}

void TestApiClient::localAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(AppConfig::isLocalAddress(url), local);
}

// Plain http to another machine would carry the password, the token and the payment codes in
// clear: such a request is refused before a connection is made, for the API, the update check and
// the download alike. The fake back-end stands in as the proxy every request of the rig goes
// through, so its log shows whatever would have reached the network.
void TestApiClient::clearTextOnlyToThisMachine_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("request"); // "sign-in", "read", "update check", "download"
    QTest::newRow("sign-in to a shop's LAN address") << "http://192.168.1.20:8080"
                                                     << "sign-in";
    QTest::newRow("read from a host name") << "http://pos.shop.lan"
                                           << "read";
    QTest::newRow("read from a lookalike of this machine") << "http://127.0.0.1.nip.io:8765"
                                                           << "read";
    // "localhost" is the user name here and the real host is pos.shop.lan, so the request counts
    // as going to another machine.
    QTest::newRow("read from this machine's name as a user name") << "http://localhost@pos.shop.lan"
                                                                  << "read";
    QTest::newRow("update check") << "http://pos.shop.lan:8080/desk"
                                  << "update check";
    QTest::newRow("download") << "http://pos.shop.lan:8080"
                              << "download";
    // The rule names what is allowed, so a scheme that is neither http nor https is turned away as
    // well.
    QTest::newRow("not a web address") << "ftp://pos.shop.lan"
                                       << "read";
}

void TestApiClient::clearTextOnlyToThisMachine()
{
    QFETCH(QString, base);
    QFETCH(QString, request);
    FakeBackend proxy;
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session{&storage};
    // With a session in place a token would go along with the requests, which is what must not
    // leave in clear text.
    QCoro::waitFor(session.save(QStringLiteral("tok-1")));
    ScriptedConnectivitySource connectivity;
    NetworkMonitor monitor{&connectivity};
    QCoro::waitFor(monitor.start());
    QNetworkAccessManager network;
    // The hosts in the table need not exist: a request to any of them would be handed to this
    // proxy, so the test needs no name lookup and sees each attempt.
    network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    ApiTransportSettings settings;
    settings.baseUrl = base;
    // The client is given this network manager so that its traffic takes the proxy; the manager is
    // declared earlier and outlives it.
    ApiClient client(settings, &session, &monitor, &clock, &network);

    // Filled for the two calls made through the client; it stays empty for the transport's own
    // calls, whose error is checked by kind.
    QString message;
    if (request == QLatin1String("sign-in") || request == QLatin1String("read")) {
        auto out = request == QLatin1String("read")
                       ? startTask(client.getData(QStringLiteral("/api/merchant/v1/admins/info")))
                       : startTask(client.postData(QStringLiteral("/api/merchant/v1/sessions"),
                                                   JsonBody{{"username", "cashier"}, {"password", "secret-1"}}));
        QTRY_VERIFY(out->done);
        QVERIFY(out->apiError());
        message = out->apiError()->message();
        // A refused address counts as not sent, like being offline, so a write can be repeated
        // without doubt.
        QCOMPARE(out->apiError()->delivery(), ApiException::Delivery::NotSent);
    } else {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        ApiTransport *transport = client.transport();
        // The addresses are built by urlFor() from the base address of the row, so the refusal has
        // to come from the transport itself and not from the client above it.
        auto out = request == QLatin1String("download")
                       ? startTask(transport->download(transport->urlFor(QStringLiteral("/files/desk.apk")), &sink))
                       : startTask(transport->get(transport->urlFor(QStringLiteral("/api/app/version"))));
        QTRY_VERIFY(out->done);
        QVERIFY(out->errorAs<TransportError>());
        QCOMPARE(out->errorAs<TransportError>()->kind(), TransportFailure::Insecure);
        QVERIFY(sink.data().isEmpty());
    }
    // Gives a connection made in spite of the refusal time to show up at the proxy.
    QTest::qWait(50);
    QCOMPARE(proxy.requests().size(), 0);
    // The text has to say both that the connection was refused and that https is needed.
    if (!message.isEmpty())
        QVERIFY2(message.contains(QStringLiteral("已拒绝连接")) && message.contains(QStringLiteral("https")),
                 qPrintable(message));
}

// A redirect is followed only to an address the first request could have gone to: never to a local
// file or a "data:" address (which Qt would hand back as the answer), never over plain http to
// another machine. Back to this machine under its other name is fine.
void TestApiClient::redirectStaysOnTheWeb_data()
{
    QTest::addColumn<QString>("to"); // "file", "data", "lan", "localhost"
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("followed");
    // Runs the four targets once as a read and once as a download, eight rows in all, because the
    // two take the answer in different ways.
    for (const bool download : {false, true}) {
        const char *how = download ? "download" : "read";
        QTest::addRow("%s, to a local file", how) << "file" << download << false;
        QTest::addRow("%s, to a data address", how) << "data" << download << false;
        QTest::addRow("%s, over http to another machine", how) << "lan" << download << false;
        QTest::addRow("%s, back to this machine by name", how) << "localhost" << download << true;
    }
}

void TestApiClient::redirectStaysOnTheWeb()
{
    QFETCH(QString, to);
    QFETCH(bool, download);
    QFETCH(bool, followed);
    Rig rig;
    QTemporaryDir folder;
    // A well-formed envelope, so that a client following the redirect would report a success and
    // not trip over the format by chance.
    const QByteArray secret = R"({"code":0,"msg":"ok","data":"the file's own words"})";
    QFile planted(folder.filePath(QStringLiteral("planted.json")));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write(secret);
    // Closing writes the buffered bytes out, so the file is complete before the request could lead
    // to it.
    planted.close();
    QByteArray location;
    if (to == QLatin1String("file"))
        location = QUrl::fromLocalFile(planted.fileName()).toEncoded();
    else if (to == QLatin1String("data"))
        location = "data:application/json;base64," + secret.toBase64();
    else if (to == QLatin1String("lan"))
        location = "http://192.168.1.20:8080/files/desk.apk";
    else
        location = QUrl(rig.backend.urlOn(QStringLiteral("localhost"), QStringLiteral("/files/desk.apk"))).toEncoded();
    rig.backend.enqueue("GET", "/go", FakeAnswer::raw(302, "").withHeader("Location", location));
    // Waits for the one target that may be followed; in the other rows it stays unused.
    rig.backend.enqueue("GET", "/files/desk.apk", FakeAnswer::raw(200, "package"));

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    const QUrl start(rig.backend.baseUrl() + QStringLiteral("/go"));
    ApiTransport *transport = rig.client->transport();
    auto out = download ? startTask(transport->download(start, &sink)) : startTask(transport->get(start));
    QTRY_VERIFY(out->done);
    if (followed) {
        QVERIFY2(out->value, qPrintable(out->errorText()));
        // A download puts the content into the sink and a read keeps it in the body, so the place
        // to look depends on the row.
        QCOMPARE(download ? sink.data() : out->value->body, QByteArray("package"));
        return;
    }
    // The text is built even when the check holds, hence the condition around the dereference:
    // with no value there is no body to print.
    QVERIFY2(!out->value, out->value ? out->value->body.constData() : "");
    QVERIFY(out->errorAs<TransportError>());
    // The failure carries the status of the redirect itself, as no later answer exists.
    QCOMPARE(out->errorAs<TransportError>()->status(), 302);
    QVERIFY(!out->errorAs<TransportError>()->body().contains("the file's own words"));
    QVERIFY(sink.data().isEmpty());
    // Only /go was asked for; a second entry would mean that the redirect was followed to this
    // server.
    QCOMPARE(rig.backend.requests().size(), 1);
}

// The token goes into a header as it is, so only a bearer token goes out. One from a tampered
// store with a line break in it would add headers of its own to every request: it is taken for
// no session at all, and the request carries no token.
void TestApiClient::tokenGoesOutOnlyAsABearerToken_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("authorization"); // empty: none sent
    // Letters, digits and the signs - . _ ~ + / are accepted, and = may close the token, as in
    // padded Base64.
    QTest::newRow("every character a token may hold") << "AZaz09-._~+/==" << QByteArray("Bearer AZaz09-._~+/==");
    QTest::newRow("a line break and a header") << "tok-1\r\nX-Injected: yes" << QByteArray();
    QTest::newRow("a line feed and a header") << "tok-1\nX-Injected: yes" << QByteArray();
    QTest::newRow("a blank") << "tok-1 X-Injected" << QByteArray();
    QTest::newRow("a letter outside ASCII") << "tök-1" << QByteArray();
    // The = may stand at the end alone, so text after it makes the token invalid; the next row
    // shows that something has to come before it.
    QTest::newRow("an equals sign before the end") << "tok=1" << QByteArray();
    QTest::newRow("equals signs alone") << "==" << QByteArray();
}

void TestApiClient::tokenGoesOutOnlyAsABearerToken()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, authorization);
    Rig rig;
    // Written straight into the store under the session's own key, past save(), so that it is
    // load() which has to judge the value.
    QCoro::waitFor(rig.storage.write(QString::fromLatin1(SessionStore::kAuthToken), stored));
    QCoro::waitFor(rig.session.load());
    // A rejected token means signed out, so what the user interface sees agrees with what the
    // requests carry.
    QCOMPARE(rig.session.isLoggedIn(), !authorization.isEmpty());
    rig.backend.enqueue("GET", "/api/merchant/v1/admins/info", FakeAnswer::ok(1));
    auto out = rig.run(Op::GetData, QStringLiteral("/api/merchant/v1/admins/info"));
    QTRY_VERIFY(out->done);
    // The request itself still succeeds: a bad token costs the header and not the call.
    QVERIFY(out->value);
    const FakeRequest request = rig.backend.last();
    // This would be the visible effect of a line break let through: the rest of the token arriving
    // as a header of its own.
    QVERIFY(!request.hasHeader("X-Injected"));
    QCOMPARE(request.header("Authorization"), authorization);
    QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
}

// A host that answers an error or a redirect with a body that never ends: the attempt fails with
// the answer's status once the body passes a few KiB, and this process's memory stays where it
// was. The server stops at 512 MiB, so a client that keeps everything fails here instead of
// exhausting the machine.
void TestApiClient::endlessErrorAnswerStaysBounded_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("status");
    QTest::newRow("download, 404") << true << 404;
    QTest::newRow("download, 302") << true << 302;
    QTest::newRow("read, 404") << false << 404;
    QTest::newRow("read, 302") << false << 302;
}

void TestApiClient::endlessErrorAnswerStaysBounded()
{
    QFETCH(bool, download);
    QFETCH(int, status);
    Rig rig;
    const QString path = QStringLiteral("/pkg/desk-1.4.exe");
    // The body comes in pieces of 64 KiB and the server closes after 512 MiB, far beyond the
    // growth allowed below.
    FakeAnswer endless = FakeAnswer::endless(QByteArray(64 * 1024, 'x'), 0, status).closeAfter(512LL * 1024 * 1024);
    // Without a Location a 302 would not be a redirect to follow; with one, the row shows that the
    // oversized body ends the attempt first.
    if (status == 302)
        endless.withHeader("Location", "/pkg/elsewhere.exe");
    rig.backend.enqueue("GET", path, endless);
    // Taken just before the request, so earlier tests and the setup do not count as growth.
    const long before = peakKiB();
    const QUrl url(rig.backend.baseUrl() + path);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // One pointer for each kind of outcome, of which just one is set; the wait below picks it by
    // the same flag.
    std::shared_ptr<TaskOutcome<TransportResponse>> out;
    std::shared_ptr<TaskOutcome<QJsonValue>> read;
    if (download)
        out = startTask(rig.client->transport()->download(url, &sink));
    else
        read = startTask(rig.client->getData(path));
    // The limit is real time and generous, because a client that read the whole 512 MiB should
    // reach the memory check and not fail here first.
    QVERIFY(QTest::qWaitFor([&] { return download ? out->done : read->done; }, 60'000));
    const long grownKiB = peakKiB() - before;
    // The limit is 65,536 KiB, or 64 MiB: room for ordinary buffers, but an eighth of what the
    // server would send.
    QVERIFY2(grownKiB < 64 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(grownKiB)));
    QCOMPARE(rig.backend.count("GET", QStringLiteral("/pkg/elsewhere.exe")), 0);
    if (download) {
        const std::optional<TransportError> error = out->errorAs<TransportError>();
        QVERIFY2(error, qPrintable(out->errorText()));
        QCOMPARE(error->kind(), TransportFailure::BadResponse);
        QCOMPARE(error->status(), status);
        // The error keeps the beginning of the body for a message, cut at the transport's own
        // limit.
        QVERIFY(error->body().size() <= rig.client->transport()->settings().maxErrorBytes);
        QVERIFY(sink.data().isEmpty());
    } else {
        QVERIFY2(read->apiError(), qPrintable(read->errorText()));
        // The cut-off body yields no msg, so the message falls back to the one built from the
        // status, as for any unreadable error body.
        QCOMPARE(read->apiError()->message(), QStringLiteral("请求失败(%1)").arg(status));
        QCOMPARE(read->apiError()->statusCode(), status);
    }
}

// A 2xx answer larger than any the desk reads ends the read with a message of its own, whether its
// length is announced or it never ends; it is not asked for again.
void TestApiClient::answerPastItsCapFails_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    const qint64 cap = 1024 * 1024;
    // One byte past the cap, the smallest length that must be refused.
    QTest::newRow("announced length") << FakeAnswer::raw(200, QByteArray(cap + 1, ' '));
    // No length is known in advance here, so the client has to count what arrives. The server
    // gives up at 64 MiB.
    QTest::newRow("endless") << FakeAnswer::endless(QByteArray(64 * 1024, ' '), 0).closeAfter(64 * cap);
}

void TestApiClient::answerPastItsCapFails()
{
    QFETCH(FakeAnswer, answer);
    const qint64 cap = 1024 * 1024;
    // A cap of 1 MiB in place of the default keeps the bodies of this test small.
    Rig rig(false, cap);
    const QString path = QStringLiteral("/api/merchant/canteen/v1/dishes");
    rig.backend.enqueue("GET", path, answer);
    // A repeated request would get this good answer, and the call would then succeed instead of
    // failing.
    rig.backend.enqueue("GET", path, FakeAnswer::ok(QJsonArray()));
    // An answer just under the cap still reads.
    QByteArray fits = R"({"code":0,"data":[]})";
    // Padded with blanks, which JSON allows after the object, to exactly the cap: 20 bytes of
    // envelope and 1,048,556 blanks make 1,048,576. Together with the cap + 1 row this shows that
    // the limit itself is still allowed.
    fits.append(QByteArray(cap - fits.size(), ' '));
    rig.backend.enqueue("GET", QStringLiteral("/api/merchant/canteen/v1/tables"), FakeAnswer::raw(200, fits));
    auto out = startTask(rig.client->getList(path));
    QVERIFY(QTest::qWaitFor([&] { return out->done; }, 60'000));
    QVERIFY2(out->apiError(), qPrintable(out->errorText()));
    QCOMPARE(out->apiError()->message(), QStringLiteral("服务端返回的数据过大，无法读取"));
    // The answer began but could not be read, so the outcome counts as unknown, even though this
    // call is a read.
    QCOMPARE(out->apiError()->delivery(), ApiException::Delivery::Unknown);
    QCOMPARE(rig.backend.count("GET", path), 1);
    // The same client is used again, which also shows that the broken-off answer does not spoil
    // the next request.
    auto tables = startTask(rig.client->getList(QStringLiteral("/api/merchant/canteen/v1/tables")));
    QTRY_VERIFY(tables->done);
    QVERIFY2(tables->value, qPrintable(tables->errorText()));
}

// A download is timed by its data once the package streams in, however long it takes; until then,
// and for an error answer's body, the answer deadline holds: a host that trickles an error page
// cannot keep the update dialog waiting.
void TestApiClient::downloadDeadlineEndsOnlyAnErrorAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("error page") << 404;
    QTest::newRow("package") << 200;
}

void TestApiClient::downloadDeadlineEndsOnlyAnErrorAnswer()
{
    QFETCH(int, status);
    Rig rig;
    // The headers announce 100 bytes and the body stops before the first one; trickle() then sends
    // bytes by hand.
    rig.backend.enqueue("GET", "/pkg/desk-1.4.exe", FakeAnswer::raw(status, QByteArray(100, 'x')).stallAfter(0));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    auto out = startTask(rig.client->transport()->download(QUrl(rig.backend.baseUrl() + "/pkg/desk-1.4.exe"), &sink));
    QVERIFY(rig.backend.waitForRequests(1));
    // A timer due exactly 20 s from now means that the client has just restarted its receive
    // time-out, so it has taken in what was sent last. Moving the clock earlier would count the
    // silence from an older moment.
    const auto caughtUp = [&] { return rig.clock.dueTimes().contains(rig.clock.monotonicMs() + 20'000); };
    QVERIFY(QTest::qWaitFor(caughtUp, 5000));
    // Three rounds, at 15, 30 and 45 s, with one byte each: often enough to keep the 20 s receive
    // time-out from firing.
    for (int second = 15; second < 60; second += 15) {
        rig.clock.advance(15'000);
        QVERIFY2(!out->done, qPrintable(out->errorText()));
        QCOMPARE(rig.backend.trickle("x"), 1);
        QVERIFY(QTest::qWaitFor(caughtUp, 5000));
    }
    rig.clock.advance(15'000); // 60 s since the request, 15 s since the last data
    if (status == 200) {
        // Three bytes have been trickled so far, so 97 complete the 100 announced. The result is 1
        // here as for a single byte, so it does not count bytes.
        QCOMPARE(rig.backend.trickle(QByteArray(97, 'x')), 1);
        QTRY_VERIFY(out->done);
        QVERIFY2(out->value, qPrintable(out->errorText()));
        QCOMPARE(sink.data().size(), 100);
    } else {
        QTRY_VERIFY(out->done);
        QVERIFY(out->errorAs<TransportError>());
        // The last data is just 15 s old, so it is the 60 s deadline that ended the attempt; it is
        // reported under the same kind as a receive time-out.
        QCOMPARE(out->errorAs<TransportError>()->kind(), TransportFailure::ReceiveTimeout);
        QVERIFY(sink.data().isEmpty());
    }
}

// The self-update's download: straight into a device, with progress, no envelope and no retry.
void TestApiClient::downloadStreamsIntoTheSink()
{
    Rig rig;
    rig.signIn(QStringLiteral("tok"));
    QByteArray package;
    // A repeating alphabet of 4,000 letters, so that a lost or swapped piece changes the content
    // and not just the length.
    for (int i = 0; i < 4000; ++i)
        package.append(char('a' + i % 26));
    // Sent in three pieces with pauses long enough for Qt to report progress between them.
    rig.backend.enqueue("GET", "/pkg/desk-1.2.exe", FakeAnswer::raw(200, package).inChunks(3, 150));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QList<std::pair<qint64, qint64>> progress;
    // The callback writes to a local list by reference, so the download has to be finished before
    // the function returns.
    auto out = startTask(rig.client->transport()->download(QUrl(rig.backend.baseUrl() + "/pkg/desk-1.2.exe"), &sink,
                                                           [&](qint64 received, qint64 total) {
                                                               progress.append({received, total});
                                                           }));
    QTRY_VERIFY(out->done);
    QVERIFY(out->value);
    QCOMPARE(out->value->status, 200);
    // The content went to the sink alone; keeping it in the response too would hold a whole
    // package in memory.
    QVERIFY(out->value->body.isEmpty());
    QCOMPARE(sink.data(), package);
    QVERIFY(progress.size() >= 2); // Qt reports progress at most every 100 ms
    // The last report has received equal to total, so a progress bar reaches its end.
    QCOMPARE(progress.last(), std::make_pair(qint64(package.size()), qint64(package.size())));
    QCOMPARE(rig.backend.last().header("Authorization"), QByteArray("Bearer tok"));
}

void TestApiClient::downloadErrorKeepsTheSinkEmpty()
{
    Rig rig;
    rig.backend.enqueue("GET", "/pkg/missing.exe", FakeAnswer::json(QJsonObject{{"msg", "没有这个文件"}}, 404));
    // Would be delivered to a second attempt, which would then fill the sink.
    rig.backend.enqueue("GET", "/pkg/missing.exe", FakeAnswer::ok());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    auto out = startTask(rig.client->transport()->download(QUrl(rig.backend.baseUrl() + "/pkg/missing.exe"), &sink));
    QTRY_VERIFY(out->done);
    QVERIFY(out->errorAs<TransportError>());
    QCOMPARE(out->errorAs<TransportError>()->kind(), TransportFailure::BadResponse);
    QCOMPARE(out->errorAs<TransportError>()->status(), 404);
    // The error page is kept in the error and not written to the sink, where it could be mistaken
    // for the package.
    QVERIFY(out->errorAs<TransportError>()->body().contains("msg"));
    QVERIFY(sink.data().isEmpty());
    QCOMPARE(rig.backend.count("GET", "/pkg/missing.exe"), 1); // no retry
}

// The receive time-out is "no data for 20 s", so a slow download that keeps arriving is not cut.
void TestApiClient::receiveTimeoutCountsFromTheLastData()
{
    Rig rig;
    rig.backend.enqueue("GET", "/pkg/slow.exe", FakeAnswer::raw(200, QByteArray(3000, 'x')).inChunks(3, 150));
    rig.backend.enqueue("GET", "/pkg/stalled.exe", FakeAnswer::raw(200, QByteArray(3000, 'y')).stallAfter(100));
    QBuffer slowSink;
    slowSink.open(QIODevice::WriteOnly);
    auto slow = startTask(rig.client->transport()->download(QUrl(rig.backend.baseUrl() + "/pkg/slow.exe"), &slowSink));
    // Waits in real time for the first of the three 1,000-byte pieces before the clock is moved.
    QTRY_VERIFY(slowSink.data().size() >= 1000);
    rig.clock.advance(15'000);
    // The next piece restarts the time-out at the new clock time. The check for done ends the wait
    // early if the download has already failed or finished.
    QTRY_VERIFY(slowSink.data().size() >= 2000 || slow->done);
    rig.clock.advance(15'000); // 30 s since the first data, but only 15 s since the last
    QTRY_VERIFY(slow->done);
    QVERIFY(slow->value);
    QCOMPARE(slowSink.data().size(), 3000);

    QBuffer stalledSink;
    stalledSink.open(QIODevice::WriteOnly);
    auto stalled =
        startTask(rig.client->transport()->download(QUrl(rig.backend.baseUrl() + "/pkg/stalled.exe"), &stalledSink));
    // Once the 100 bytes are in, the clock stands still, so the silence is counted from exactly
    // this moment.
    QTRY_COMPARE(stalledSink.data().size(), 100);
    // 19,999 ms without data must not end it, and the next millisecond must.
    rig.clock.advance(19'999);
    QVERIFY(!stalled->done);
    rig.clock.advance(1);
    QTRY_VERIFY(stalled->done);
    QVERIFY(stalled->errorAs<TransportError>());
    QCOMPARE(stalled->errorAs<TransportError>()->kind(), TransportFailure::ReceiveTimeout);
}

// A byte every 15 s keeps the receive time-out (20 s without data) from ever firing; the attempt
// still ends 60 s after it began, as a time-out. A read tries three times, a write once.
void TestApiClient::tricklingAnswerEndsAtTheDeadline_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("attempts");
    QTest::newRow("read") << Op::GetData << 3;
    QTest::newRow("write") << Op::PostData << 1;
}

void TestApiClient::tricklingAnswerEndsAtTheDeadline()
{
    QFETCH(Op, op);
    QFETCH(int, attempts);
    Rig rig;
    const QString path = QStringLiteral("/api/merchant/canteen/v1/dishes");
    // One answer more than expected is queued, so a surplus attempt would be served and would show
    // in the final count.
    for (int i = 0; i < attempts + 1; ++i)
        rig.backend.enqueue(methodOf(op), path, FakeAnswer::raw(200, QByteArray(1000, ' ')).stallAfter(0));
    auto out = rig.run(op, path);
    // The client has read everything sent so far once its receive time-out runs 20 s from now.
    const auto caughtUp = [&] { return rig.clock.dueTimes().contains(rig.clock.monotonicMs() + 20'000); };
    // The pauses after the first and second attempt of a read; a write has one attempt and does
    // not use them.
    const QList<qint64> retryWaits{400, 800};
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // The deadline runs for each attempt on its own, so the clock may move only after this
        // attempt's request has arrived.
        QVERIFY(rig.backend.waitForRequests(attempt));
        QVERIFY(QTest::qWaitFor(caughtUp, 5000));
        // Three steps of 15 s with a byte after each bring the attempt to 45 s; the 14,999 ms and
        // the final millisecond below complete the 60.
        for (int second = 15; second < 60; second += 15) {
            rig.clock.advance(15'000);
            QVERIFY2(!out->done, qPrintable(out->errorText()));
            // The 1 also shows that a single held answer is open: those of the earlier attempts
            // are gone.
            QCOMPARE(rig.backend.trickle(" "), 1);
            QVERIFY(QTest::qWaitFor(caughtUp, 5000));
        }
        // At 59,999 ms the attempt must still be alive and no further request may have been sent.
        rig.clock.advance(14'999);
        QVERIFY(!out->done);
        QCOMPARE(rig.backend.requests().size(), attempt);
        rig.clock.advance(1);
        if (attempt < attempts) {
            // The index is one less than the attempt: 400 ms follow the first and 800 ms the
            // second. In total a read takes 60 + 0.4 + 60 + 0.8 + 60 = 181.2 s on the clock.
            QTRY_VERIFY(rig.clock.nextDueMs() == rig.clock.monotonicMs() + retryWaits.at(attempt - 1));
            rig.clock.advance(retryWaits.at(attempt - 1));
        }
    }
    QTRY_VERIFY(out->done);
    QVERIFY(out->apiError());
    QCOMPARE(out->apiError()->message(), QStringLiteral("请求超时，请检查网络"));
    QCOMPARE(rig.backend.count(methodOf(op), path), attempts);
}

void TestApiClient::cancelIsToldApartFromTimeout()
{
    Rig rig;
    rig.backend.enqueue("GET", "/api/app/version", FakeAnswer::hang());
    // Lives in the test and is handed over by address, so it must outlast both requests.
    TransportCancel cancel;
    auto out = startTask(rig.client->transport()->get(QUrl(rig.backend.baseUrl() + "/api/app/version"), &cancel));
    // The cancel has to meet a request already under way; the second half of the test covers one
    // cancelled beforehand.
    QVERIFY(rig.backend.waitForRequests(1));
    cancel.cancel();
    // 30 s is beyond both the connect and the receive time-out, so either timer, if left running,
    // would fire now.
    rig.clock.advance(30'000); // a time-out now must not change the reason
    QTRY_VERIFY(out->done);
    QVERIFY(out->errorAs<TransportError>());
    QCOMPARE(out->errorAs<TransportError>()->kind(), TransportFailure::Cancelled);

    // The switch stays thrown: a new request given the same one fails at once with the same
    // reason.
    auto again = startTask(rig.client->transport()->get(QUrl(rig.backend.baseUrl() + "/api/app/version"), &cancel));
    QTRY_VERIFY(again->done);
    QCOMPARE(again->errorAs<TransportError>()->kind(), TransportFailure::Cancelled);
    QCOMPARE(rig.backend.requests().size(), 1); // a cancelled switch sends nothing more
}

// Starts a core application without a GUI, which provides the event loop the sockets need. The
// .moc file must be included here because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
