#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <optional>
#include <utility>

class QTcpSocket;

// One scripted answer of the fake back-end.
//
//   FakeAnswer::ok(QJsonObject{{"id", 7}})            200 {"code":0,"msg":"ok","data":{"id":7}}
//   FakeAnswer::envelope(3, "已被修改")                200 {"code":3,"msg":"已被修改","data":null}
//   FakeAnswer::json(QJsonObject{{"msg", "x"}}, 404)  any JSON document, any status
//   FakeAnswer::raw(200, R"({"code":"0"})")           exact body bytes
//   FakeAnswer::noContent()                           204, no body
//   FakeAnswer::drop()                                closes the connection without answering
//   FakeAnswer::hang()                                keeps the connection open, never answers
//   ... .after(50).withHeader("Location", "/x")       a delay in real ms, extra headers
//   ... .inChunks(4, 30)                              the body in 4 parts, 30 real ms apart
//   ... .stallAfter(10)                               headers and 10 body bytes, then silence
//                                                     (FakeBackend::trickle sends more of it)
//   FakeAnswer::endless(chunk, 5)                     200 without a length: chunk every 5 real ms,
//                                                     until the client goes away
//   FakeAnswer::endless(chunk, 0, 404).closeAfter(n)  any status, as fast as the client reads;
//                                                     closed after n bytes, so that a client that
//                                                     keeps everything fails its test instead of
//                                                     exhausting the machine
//
// Keep delays short (tens of ms): time-outs are tested on a ManualClock, not with real waits.
struct FakeAnswer
{
    enum class Kind {
        Respond,
        Drop,
        Hang,
        Endless
    };

    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent after the standard ones
    int delayMs = 0;
    int chunks = 1;
    int chunkGapMs = 0;
    int stallAfterBytes = -1;
    qint64 endlessLimit = -1;
    bool held = false;

    static FakeAnswer ok(const QJsonValue &data = QJsonValue::Null);
    static FakeAnswer envelope(int code, const QString &msg, const QJsonValue &data = QJsonValue::Null);
    static FakeAnswer json(const QJsonValue &body, int status = 200);
    static FakeAnswer raw(int status, const QByteArray &body);
    static FakeAnswer noContent();
    static FakeAnswer drop();
    static FakeAnswer hang();
    static FakeAnswer endless(const QByteArray &chunk, int gapMs, int status = 200);

    FakeAnswer &after(int ms);
    // Kept back until the test calls FakeBackend::releaseHeld(): an answer still out at a moment
    // the test chooses, however busy the machine is.
    FakeAnswer &heldBack();
    FakeAnswer &withHeader(const QByteArray &name, const QByteArray &value);
    FakeAnswer &inChunks(int parts, int gapMs);
    FakeAnswer &stallAfter(int bytes);
    FakeAnswer &closeAfter(qint64 bytes);
};

// Answers travel in Qt Test data rows.
Q_DECLARE_METATYPE(FakeAnswer)

// One request as the fake back-end received it.
struct FakeRequest
{
    QByteArray method; // "GET"
    QByteArray target; // the raw request target: "/api/x?keyword=A%2BB"
    QString path; // the path, percent-decoded, without the query: "/api/x"
    QByteArray rawQuery; // the query exactly as sent, without "?": "keyword=A%2BB"
    QList<std::pair<QByteArray, QByteArray>> headers; // as sent
    QByteArray body; // raw bytes

    // Header value by case-insensitive name; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // A query value, percent-decoded ("+" stays "+"); empty when absent.
    QString queryValue(const QString &key) const;
    // The body as a JSON object (empty when it is not one).
    QJsonObject json() const;
};

// A scriptable HTTP/1.1 back-end on 127.0.0.1, a free port, for tests over real sockets.
//
//   FakeBackend backend;                                   // listening at once
//   backend.enqueue("GET", "/api/x", FakeAnswer::ok(42));  // per method + path, first in first out
//   ... client against backend.baseUrl() ...
//   QCOMPARE(backend.count("GET", "/api/x"), 1);
//   QCOMPARE(backend.last().header("Authorization"), "Bearer t");
//
// A request with no queued answer gets the default answer: 404 with an envelope naming the route
// (change it with setDefaultAnswer). Every request is logged before it is answered. Answers that
// arrive after the client gave up are dropped safely. Request bodies are read by Content-Length
// (chunked uploads are not understood). Note that Qt itself sends a GET again once when the
// connection drops unanswered, so a drop() on a read may be consumed twice per client attempt.
class FakeBackend : public QObject
{
    Q_OBJECT
public:
    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // An absolute address of this server under another host name (e.g. "localhost"), which a
    // client must treat as a different host.
    QString urlOn(const QString &host, const QString &path) const;

    void enqueue(const QByteArray &method, const QString &path, const FakeAnswer &answer);
    void setDefaultAnswer(const FakeAnswer &answer);
    // Every answer from now on comes ms later than it would (a network's round trip).
    void setLatency(int ms) { m_latencyMs = ms; }
    // Answers still queued for method + path.
    int pending(const QByteArray &method, const QString &path) const;

    const QList<FakeRequest> &requests() const { return m_log; }
    int count(const QByteArray &method, const QString &path) const;
    // The latest request (an empty one when none came).
    FakeRequest last() const;
    // Runs the event loop until at least n requests in all have come, or timeoutMs passed.
    bool waitForRequests(int n, int timeoutMs = 5000) const;
    // Forgets the log and every queued answer.
    void clear();
    // Writes bytes to every connection whose answer stalled (stallAfter), as the next part of that
    // answer; returns how many connections were written to.
    int trickle(const QByteArray &bytes);
    // Sends every answer kept back with heldBack(), in the order their requests came; how many.
    int releaseHeld();

signals:
    void requestReceived(const FakeRequest &request);

private:
    struct Connection;
    void _onNewConnection();
    void _onReadyRead(QTcpSocket *socket);
    void _answer(QPointer<QTcpSocket> socket, const FakeAnswer &answer);
    void _sendChunks(QPointer<QTcpSocket> socket, QByteArray rest, int parts, int gapMs);
    void _sendEndless(QPointer<QTcpSocket> socket, QByteArray chunk, int gapMs, qint64 left);
    void _done(QPointer<QTcpSocket> socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, Connection *> m_connections;
    QHash<QString, QList<FakeAnswer>> m_queues;
    std::optional<FakeAnswer> m_default;
    QList<std::pair<QPointer<QTcpSocket>, FakeAnswer>> m_held;
    QList<FakeRequest> m_log;
    int m_latencyMs = 0;
};
