// The frame of canteen-devserver, as a developer and the end-to-end tests start it: listening on
// 127.0.0.1, answering in the envelope, logging each request on standard output, refusing a bad
// seed file.

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

class DevServerTest : public QObject
{
    Q_OBJECT
private:
    QString server() const { return qEnvironmentVariable("CANTEEN_DEVSERVER"); }
    QString seed() const { return qEnvironmentVariable("CANTEEN_DEVSERVER_SEED"); }

    struct Answer {
        int status = 0;
        QJsonObject body;
    };
    Answer get(QNetworkAccessManager &nam, const QUrl &url)
    {
        QNetworkReply *reply = nam.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        [&] { QVERIFY(finished.wait(10000)); }();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      QJsonDocument::fromJson(reply->readAll()).object()};
        reply->deleteLater();
        return answer;
    }

private slots:
    void initTestCase()
    {
        if (server().isEmpty())
            QSKIP("CANTEEN_DEVSERVER is not set; run through ctest");
    }

    void answersAndLogsRequests()
    {
        QProcess process;
        process.start(server(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), seed()});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
        const QString first = QString::fromUtf8(process.readLine()).trimmed();
        const auto listening = QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)$")).match(first);
        QVERIFY2(listening.hasMatch(), qPrintable(first));
        const QString base = listening.captured(1);

        QNetworkAccessManager nam;
        const Answer ping = get(nam, QUrl(base + QStringLiteral("/api/dev/ping?probe=a%2Bb")));
        QCOMPARE(ping.status, 200);
        QCOMPARE(ping.body.value(QStringLiteral("code")).toInt(-1), 0);
        QVERIFY(ping.body.contains(QStringLiteral("msg")));
        QVERIFY(ping.body.value(QStringLiteral("data")).isObject());

        const Answer missing = get(nam, QUrl(base + QStringLiteral("/api/merchant/v1/nothing_here")));
        QCOMPARE(missing.status, 404);
        QVERIFY(!missing.body.value(QStringLiteral("msg")).toString().isEmpty());

        // One log line per request: method, path with its raw query, status.
        QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 0, 5000);
        QString log;
        QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromUtf8(process.readAll())).contains(QStringLiteral("nothing_here")),
                                 5000);
        QVERIFY2(log.contains(QStringLiteral("GET /api/dev/ping?probe=a%2Bb -> 200")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("GET /api/merchant/v1/nothing_here -> 404")), qPrintable(log));

        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }

    void refusesAnUnreadableSeed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{ tables: ");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
    }
    void refusesAnUnreadableSeed()
    {
        QFETCH(QByteArray, content);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(content);
        file.close();

        QProcess process;
        process.start(server(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), file.fileName()});
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("seed")));
    }
};

QTEST_GUILESS_MAIN(DevServerTest)
#include "tst_devserver.moc"
