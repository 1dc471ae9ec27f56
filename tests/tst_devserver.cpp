// The frame of canteen-devserver, as a developer and the end-to-end tests start it: listening on
// 127.0.0.1, answering in the envelope, logging each request on standard output, paging lists,
// refusing a bad seed file.

#include "dev_server_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

// Starts the real server program and checks it from outside, through its HTTP answers, its output
// and its exit code. Two tests drive a bare QProcess because they look at the start itself: the
// listening line and log in one, the refusal of a seed in the other. The paging and integer tests
// use DevServerProcess and go through signIn, whose token signedRequest puts on the request under
// test. Replies end in finish, which turns an asynchronous reply into a plain status and JSON
// body. Each data row starts its own server, so no row sees what another one changed.
class DevServerTest : public QObject
{
    Q_OBJECT
private:
    QString server() const { return qEnvironmentVariable("CANTEEN_DEVSERVER"); }
    QString seed() const { return qEnvironmentVariable("CANTEEN_DEVSERVER_SEED"); }

    // The status stays 0 when no HTTP answer came, and the body is an empty object when the answer
    // is not a JSON object.
    struct Answer
    {
        int status = 0;
        QJsonObject body;
    };
    Answer get(QNetworkAccessManager &nam, const QUrl &url) { return finish(nam.get(QNetworkRequest(url))); }
    // Takes over the reply: it waits up to 10 seconds, reads the body and only then schedules the
    // deletion, so callers must not use the reply afterwards.
    Answer finish(QNetworkReply *reply)
    {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // QVERIFY expands to a plain return, which does not compile in a function returning
        // Answer, hence the lambda. A timeout marks the test as failed, but finish itself carries
        // on.
        [&] { QVERIFY(finished.wait(10000)); }();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      QJsonDocument::fromJson(reply->readAll()).object()};
        reply->deleteLater();
        return answer;
    }

    // A request to the server's path carrying the token, with a JSON body type.
    QNetworkRequest signedRequest(const DevServerProcess &server, const QByteArray &token, const QByteArray &path)
    {
        QNetworkRequest request(QUrl(server.baseUrl() + QString::fromLatin1(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty token leaves the header out, which is how signIn sends its own request before
        // there is a token.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        return request;
    }
    // Signs in as the seed's first account; the token, empty when that failed.
    QByteArray signIn(QNetworkAccessManager &nam, const DevServerProcess &server)
    {
        // Here server is the parameter, which hides the method of that name; its seed() gives the
        // parsed JSON, not the file path.
        const QJsonObject account = server.seed().value(QStringLiteral("accounts")).toArray().first().toObject();
        const QJsonObject credentials{{"username", account.value("username")}, {"password", account.value("password")}};
        const Answer session = finish(nam.post(signedRequest(server, QByteArray(), "/api/merchant/v1/sessions"),
                                               QJsonDocument(credentials).toJson()));
        // A missing step in this chain yields an empty value, so a refused sign-in ends as an
        // empty token, which the callers check.
        return session.body.value("data").toObject().value("token").toString().toLatin1();
    }

private slots:
    // A skip in initTestCase skips the whole class, so the tests can rely on the program path
    // being set.
    void initTestCase()
    {
        if (server().isEmpty())
            QSKIP("CANTEEN_DEVSERVER is not set; run through ctest");
    }

    void answersAndLogsRequests()
    {
        QProcess process;
        // Port 0 lets the system pick a free port; the real one is known only from the first
        // output line.
        process.start(server(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), seed()});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
        const QString first = QString::fromUtf8(process.readLine()).trimmed();
        const auto listening =
            QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)$")).match(first);
        QVERIFY2(listening.hasMatch(), qPrintable(first));
        const QString base = listening.captured(1);

        QNetworkAccessManager nam;
        // The plus sign is sent as %2B, and the log check below expects those same characters, so
        // a log of the decoded query would fail.
        const Answer ping = get(nam, QUrl(base + QStringLiteral("/api/dev/ping?probe=a%2Bb")));
        QCOMPARE(ping.status, 200);
        // The default of -1 keeps a missing or non-numeric code from passing as 0, the success
        // code.
        QCOMPARE(ping.body.value(QStringLiteral("code")).toInt(-1), 0);
        QVERIFY(ping.body.contains(QStringLiteral("msg")));
        QVERIFY(ping.body.value(QStringLiteral("data")).isObject());

        const Answer missing = get(nam, QUrl(base + QStringLiteral("/api/merchant/v1/nothing_here")));
        QCOMPARE(missing.status, 404);
        QVERIFY(!missing.body.value(QStringLiteral("msg")).toString().isEmpty());

        // One log line per request: method, path with its raw query, status.
        QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 0, 5000);
        // readAll empties the pipe and a line may arrive in pieces, so each retry appends to what
        // was read before.
        QString log;
        QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromUtf8(process.readAll())).contains(QStringLiteral("nothing_here")),
                                 5000);
        QVERIFY2(log.contains(QStringLiteral("GET /api/dev/ping?probe=a%2Bb -> 200")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("GET /api/merchant/v1/nothing_here -> 404")), qPrintable(log));

        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }

    // A page number past the end of a list, even one beyond any integer the server counts in, is an
    // empty page; one below 1 is the first page.
    void pagesOutsideTheListAreEmpty_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("empty");
        QTest::newRow("past the last table") << QByteArray("99") << true;
        // This is 2^31; cut to a signed 32-bit integer it turns negative and would wrongly give
        // the first page.
        QTest::newRow("just beyond 32 bits signed") << QByteArray("2147483648") << true;
        // This is 2^32, whose low 32 bits are 0, so a cut number would also look like the first
        // page.
        QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << true;
        // This one fits 64 bits, but an offset such as (page - 1) * 5 would overflow.
        QTest::newRow("largest 64-bit number") << QByteArray("9223372036854775807") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("negative") << QByteArray("-3") << false;
    }
    void pagesOutsideTheListAreEmpty()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, empty);
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QNetworkAccessManager nam;
        const QByteArray token = signIn(nam, server);
        QVERIFY(!token.isEmpty());

        const Answer answer =
            finish(nam.get(signedRequest(server, token, "/api/merchant/canteen/v1/dining_tables?per=5&page=" + page)));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body.value("code").toInt(-1), 0);
        QVERIFY(answer.body.value("data").isArray());
        // Compared in both directions: the rows for 0 and -3 fail if the first page comes back
        // empty.
        QCOMPARE(answer.body.value("data").toArray().isEmpty(), empty);
    }

    // An integer field of a body holding a number no integer can hold is refused, not read as some
    // other number.
    void outOfRangeIntegersAreRefused_data()
    {
        // Kept as raw JSON text and spliced into the body, so the digits reach the server
        // unrounded.
        QTest::addColumn<QByteArray>("people");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("a diner count") << QByteArray("4") << 0 << "ok";
        QTest::newRow("far beyond 64 bits") << QByteArray("1e300") << 1 << "参数 people_count 应为整数";
        QTest::newRow("far below") << QByteArray("-1e300") << 1 << "参数 people_count 应为整数";
        // This is 2^64, which would wrap to 0 in 64-bit arithmetic.
        QTest::newRow("just beyond 64 bits") << QByteArray("18446744073709551616") << 1 << "参数 people_count 应为整数";
    }
    void outOfRangeIntegersAreRefused()
    {
        QFETCH(QByteArray, people);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The row with 4 diners opens an order on table 101, so a shared server would no longer
        // offer that table as free to later rows.
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QNetworkAccessManager nam;
        const QByteArray token = signIn(nam, server);
        QVERIFY(!token.isEmpty());

        // Table 101 of the seed is free, at its first lock version.
        const Answer answer = finish(
            nam.post(signedRequest(server, token, "/api/merchant/canteen/v1/dish_orders"),
                     R"({"dining_table_id":101,"people_count":)" + people + R"(,"remark":"","lock_version":1})"));
        // A refused parameter still answers with HTTP 200; the refusal shows only in code and msg,
        // unlike the 404 for an unknown path.
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body.value("code").toInt(-1), code);
        QCOMPARE(answer.body.value("msg").toString(), message);
    }

    void refusesAnUnreadableSeed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{ tables: ");
        // Valid JSON, so it gets past the parser and must be refused for its type.
        QTest::newRow("not an object") << QByteArray("[1, 2]");
    }
    void refusesAnUnreadableSeed()
    {
        QFETCH(QByteArray, content);
        // Closing writes the content out before the server starts, and the file stays on disk
        // until this object goes out of scope.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(content);
        file.close();

        QProcess process;
        process.start(server(),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), file.fileName()});
        // A server that accepted the seed would keep listening, so this wait would run out and
        // fail the test.
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("seed")));
    }
};

QTEST_GUILESS_MAIN(DevServerTest)
#include "tst_devserver.moc"
