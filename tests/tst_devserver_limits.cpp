// What canteen-devserver refuses to hold: amounts beyond what the shop takes, counts beyond their
// type and request bodies beyond the size it reads. Each is refused with a reason the desk can
// show, before it reaches the order's sums.

#include "dev_server_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

const QByteArray kApi = "/api/merchant/canteen/v1";

struct Answer
{
    int status = 0;
    QJsonObject body;

    int code() const { return body.value("code").toInt(-1); }
    QString msg() const { return body.value("msg").toString(); }
    QJsonObject data() const { return body.value("data").toObject(); }
};

// A signed-in client of one fresh dev server.
class Client
{
public:
    bool start()
    {
        if (!m_server.start())
            return false;
        const QJsonObject account = m_server.seed().value("accounts").toArray().first().toObject();
        const QJsonObject credentials{{"username", account.value("username")}, {"password", account.value("password")}};
        m_token = send("POST", "/api/merchant/v1/sessions", QJsonDocument(credentials).toJson())
                      .data()
                      .value("token")
                      .toString()
                      .toLatin1();
        return !m_token.isEmpty();
    }
    QString error() const { return m_server.error(); }
    QUrl baseUrl() const { return QUrl(m_server.baseUrl()); }

    Answer send(const QByteArray &method, const QByteArray &path, const QByteArray &body = QByteArray())
    {
        QNetworkRequest request(QUrl(m_server.baseUrl() + QString::fromLatin1(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token);
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(30000);
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      QJsonDocument::fromJson(reply->readAll()).object()};
        reply->deleteLater();
        return answer;
    }

private:
    DevServerProcess m_server;
    QNetworkAccessManager m_nam;
    QByteArray m_token;
};

// How far the shop is when the request under test is sent.
enum class Stage {
    Fresh, // as seeded: the morning shift open, table 101 free
    Ordering, // table 101 has an order with one 鱼香肉丝 not yet sent to the kitchen
    Sent, // that order with member 501 on it, sent to the kitchen
    Paid, // that order paid in full in cash
    NoShift, // the morning shift handed over
};

QByteArray filled(QByteArray text, const QHash<QByteArray, QByteArray> &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(it.key(), it.value());
    return text;
}

// A body that opens table 101 with a remark of the given size, in bytes of the whole body.
QByteArray openingWithRemark(qsizetype bodySize)
{
    QByteArray body = R"({"dining_table_id":101,"people_count":2,"lock_version":1,"remark":""})";
    body.insert(body.size() - 2, QByteArray(bodySize - body.size(), 'x'));
    return body;
}

} // namespace

Q_DECLARE_METATYPE(Stage)

class DevServerLimitsTest : public QObject
{
    Q_OBJECT
private:
    // Brings the shop of client to stage; the ids of what it made, by their placeholders.
    QHash<QByteArray, QByteArray> reach(Client &client, Stage stage)
    {
        QHash<QByteArray, QByteArray> ids;
        const Answer shift = client.send("GET", kApi + "/shift_records/current");
        [&] { QCOMPARE(shift.code(), 0); }();
        ids.insert("{shift}", QByteArray::number(shift.data().value("shift").toObject().value("id").toInteger()));
        if (stage == Stage::NoShift) {
            const Answer closed =
                client.send("POST", kApi + "/shift_records/" + ids["{shift}"] + "/close", R"({"closing_cash":200})");
            [&] { QCOMPARE(closed.code(), 0); }();
        }
        if (stage == Stage::Fresh || stage == Stage::NoShift)
            return ids;

        const Answer opened =
            client.send("POST", kApi + "/dish_orders", R"({"dining_table_id":101,"people_count":2,"lock_version":1})");
        [&] { QCOMPARE(opened.code(), 0); }();
        ids.insert("{order}", QByteArray::number(opened.data().value("id").toInteger()));
        const QList<std::pair<QByteArray, QByteArray>> steps{
            {"/dish_order_items", R"({"dish_order_id":{order},"dish_id":1002,"quantity":1})"},
            {"/dish_orders/{order}/attach_member", R"({"user_weixin_id":501})"},
            {"/dish_orders/{order}/confirm", "{}"},
        };
        for (qsizetype i = 0; i < (stage == Stage::Ordering ? 1 : steps.size()); ++i) {
            const Answer step = client.send("POST", kApi + filled(steps[i].first, ids), filled(steps[i].second, ids));
            [&] { QCOMPARE(step.code(), 0); }();
        }
        if (stage == Stage::Paid) {
            const double notPay =
                client.send("GET", kApi + "/dish_orders/" + ids["{order}"]).data().value("not_pay").toDouble();
            const QByteArray pay = R"({"dish_order_id":{order},"payment_method":"cash","amount":)"
                                   + QByteArray::number(notPay, 'f', 2) + "}";
            const Answer paid = client.send("POST", kApi + "/dish_order_pay_records", filled(pay, ids));
            [&] { QCOMPARE(paid.code(), 0); }();
        }
        return ids;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("CANTEEN_DEVSERVER"))
            QSKIP("CANTEEN_DEVSERVER is not set; run through ctest");
    }

    // Amounts are in yuan on the wire. Each of these is refused for what it is, not read as some
    // other number (rounded past a Fen, cut to 32 bits) and refused for that one, or kept.
    void refusesWhatItCannotHold_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        const QString amountOutOfRange = QStringLiteral("参数 %1 金额超出范围");
        QTest::newRow("order discount of ¥1e300")
            << Stage::Ordering << QByteArray("POST") << kApi + "/dish_orders/{order}/order_discount"
            << QByteArray(R"({"type":"amount","value":1e300})") << 200 << amountOutOfRange.arg("value");
        QTest::newRow("cash payment of ¥1e17")
            << Stage::Ordering << QByteArray("POST") << kApi + "/dish_order_pay_records"
            << QByteArray(R"({"dish_order_id":{order},"payment_method":"cash","amount":1e17})") << 200
            << amountOutOfRange.arg("amount");
        QTest::newRow("payment code payment of ¥1e17")
            << Stage::Ordering << QByteArray("POST") << kApi + "/dish_orders/{order}/scan_pay"
            << QByteArray(R"({"amount":1e17,"auth_code":"134567890123456789"})") << 200
            << amountOutOfRange.arg("amount");
        QTest::newRow("refund of ¥1e17") << Stage::Paid << QByteArray("POST") << kApi + "/dish_orders/{order}/refund"
                                         << QByteArray(R"({"amount":1e17})") << 200 << amountOutOfRange.arg("amount");
        QTest::newRow("room charge of ¥1e17")
            << Stage::Sent << QByteArray("POST") << kApi + "/dish_orders/{order}/room_charge"
            << QByteArray(R"({"amount":1e17,"booking_room_order_id":1101})") << 200 << amountOutOfRange.arg("amount");
        QTest::newRow("stored-value card charge of ¥1e17")
            << Stage::Sent << QByteArray("POST") << kApi + "/dish_orders/{order}/card_charge"
            << QByteArray(R"({"phone":"13800138001","user_card_id":701,"amount":1e17})") << 200
            << amountOutOfRange.arg("amount");
        QTest::newRow("card issued with ¥1e17 on it")
            << Stage::Fresh << QByteArray("POST") << QByteArray("/api/merchant/consumption_card/v1/user_cards")
            << QByteArray(R"({"user_card":{"user_id":501,"card_id":601,"bonus":1e17},"vcode":"000000"})") << 200
            << amountOutOfRange.arg("bonus");
        QTest::newRow("coupon checked against ¥1e17") << Stage::Fresh << QByteArray("POST") << kApi + "/coupons/verify"
                                                      << QByteArray(R"({"coupon_code":"CP2026B","order_amount":1e17})")
                                                      << 200 << amountOutOfRange.arg("order_amount");
        QTest::newRow("closing cash of ¥1e17")
            << Stage::Fresh << QByteArray("POST") << kApi + "/shift_records/{shift}/close"
            << QByteArray(R"({"closing_cash":1e17})") << 200 << amountOutOfRange.arg("closing_cash");
        QTest::newRow("opening cash of ¥1e17")
            << Stage::NoShift << QByteArray("POST") << kApi + "/shift_records" << QByteArray(R"({"opening_cash":1e17})")
            << 200 << amountOutOfRange.arg("opening_cash");
        QTest::newRow("flash-sale price of ¥1e17") << Stage::Fresh << QByteArray("PUT") << kApi + "/seckill_events/1202"
                                                   << QByteArray(R"({"seckill_event":{"seckill_price":1e17}})") << 200
                                                   << amountOutOfRange.arg("seckill_price");

        QTest::newRow("quantity of 2^32 + 1")
            << Stage::Ordering << QByteArray("POST") << kApi + "/dish_order_items"
            << QByteArray(R"({"dish_order_id":{order},"dish_id":1004,"quantity":4294967297})") << 200
            << QStringLiteral("数量不对");
        QTest::newRow("quantity that grows a line past 999")
            << Stage::Ordering << QByteArray("POST") << kApi + "/dish_order_items"
            << QByteArray(R"({"dish_order_id":{order},"dish_id":1002,"quantity":999})") << 200
            << QStringLiteral("「鱼香肉丝」最多 999 份");
        QTest::newRow("diners of 2^32 + 4 on opening")
            << Stage::Fresh << QByteArray("POST") << kApi + "/dish_orders"
            << QByteArray(R"({"dining_table_id":101,"people_count":4294967300,"lock_version":1})") << 200
            << QStringLiteral("就餐人数不对");
        QTest::newRow("diners of 2^32 + 4 on an edit")
            << Stage::Ordering << QByteArray("PUT") << kApi + "/dish_orders/{order}"
            << QByteArray(R"({"people_count":4294967300})") << 200 << QStringLiteral("就餐人数不对");
        QTest::newRow("flash-sale stock of 2^32 + 1")
            << Stage::Fresh << QByteArray("PUT") << kApi + "/seckill_events/1202"
            << QByteArray(R"({"seckill_event":{"stock":4294967297}})") << 200 << QStringLiteral("参数 stock 超出范围");

        QTest::newRow("body one byte over 1 MiB")
            << Stage::Fresh << QByteArray("POST") << kApi + "/dish_orders" << openingWithRemark((1 << 20) + 1) << 413
            << QStringLiteral("请求内容过大，最多 1 MiB");
    }
    void refusesWhatItCannotHold()
    {
        QFETCH(Stage, stage);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        Client client;
        QVERIFY2(client.start(), qPrintable(client.error()));
        const QHash<QByteArray, QByteArray> ids = reach(client, stage);
        if (QTest::currentTestFailed())
            return;

        const Answer answer = client.send(method, filled(path, ids), filled(body, ids));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.msg(), message);
        QVERIFY(answer.code() != 0);

        // Nothing of it was kept: the order, if any, still has its two diners and one portion.
        if (ids.contains("{order}")) {
            const Answer order = client.send("GET", kApi + "/dish_orders/" + ids["{order}"]);
            QCOMPARE(order.code(), 0);
            QCOMPARE(order.data().value("people_count").toInt(), 2);
            QCOMPARE(order.data().value("dish_item_count").toInt(), 1);
        }
    }

    // What lies at the limits is still taken.
    void takesWhatItCanHold_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("coupon checked against ¥100 000 000")
            << kApi + "/coupons/verify" << QByteArray(R"({"coupon_code":"CP2026B","order_amount":100000000})");
        QTest::newRow("body of 1 MiB") << kApi + "/dish_orders" << openingWithRemark(1 << 20);
    }
    void takesWhatItCanHold()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        Client client;
        QVERIFY2(client.start(), qPrintable(client.error()));
        const Answer answer = client.send("POST", path, body);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.msg(), QStringLiteral("ok"));
    }

    // A body past the limit is refused without being read: by its announced length before any of
    // it is sent, or once more came than the limit when no length was given. The server answers
    // 413, is still there for the next client, and the order was not opened.
    void refusesAnOversizedBodyUnread_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("sent"); // body bytes sent before the answer is read
        QTest::newRow("256 MiB announced") << QByteArray("Content-Length: 268435456\r\n") << qint64(0);
        QTest::newRow("chunks past 1 MiB") << QByteArray("Transfer-Encoding: chunked\r\n") << qint64(4 << 20);
    }
    void refusesAnOversizedBodyUnread()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, sent);
        Client client;
        QVERIFY2(client.start(), qPrintable(client.error()));
        QTcpSocket socket;
        socket.connectToHost(client.baseUrl().host(), quint16(client.baseUrl().port()));
        QVERIFY(socket.waitForConnected(10'000));
        socket.write("POST " + kApi + "/dish_orders HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     + head + "\r\n");
        const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
        QByteArray answer;
        for (qint64 body = 0; body < sent && socket.state() == QAbstractSocket::ConnectedState; body += 64 * 1024) {
            socket.write(chunk);
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10'000)) {}
            answer += socket.readAll();
        }
        // The answer, read to the end of the connection the server closes.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10'000))
            answer += socket.readAll();
        answer += socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(200).constData());
        const QJsonObject body = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
        QCOMPARE(body.value("msg").toString(), QStringLiteral("请求内容过大，最多 1 MiB"));

        // Table 101 is still free at its first lock version.
        const Answer opened =
            client.send("POST", kApi + "/dish_orders", R"({"dining_table_id":101,"people_count":2,"lock_version":1})");
        QCOMPARE(opened.code(), 0);
    }
};

QTEST_GUILESS_MAIN(DevServerLimitsTest)
#include "tst_devserver_limits.moc"
