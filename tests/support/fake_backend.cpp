/*
 * Serves scripted HTTP answers from a local TCP server and records what it was asked. Bytes from a
 * socket collect in that connection's buffer until a whole request is there; it is then logged,
 * announced by signal and matched to a queued answer by method and path. The answer goes out at
 * once, after a delay, or when the test releases it. A connection handles one request at a time: a
 * flag blocks parsing until _done() clears it and looks for the next buffered request. Late steps
 * run from timers and hold guarded socket pointers, since the client may have left.
 */
#include "fake_backend.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

QByteArray jsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: written as the only entry of an array, brackets cut off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For 42 the wrapped text is [42], 4 bytes; 2 bytes from position 1 leave 42.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Keeps the status line well formed for other codes: 418 goes out as "HTTP/1.1 418 Status".
    default: return "Status";
    }
}

// Requests are looked up with their decoded path and without the query, so enqueue() must be given
// the path in that form. The match is exact, letter case included.
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

} // namespace

FakeAnswer FakeAnswer::ok(const QJsonValue &data)
{
    return json(QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", data}});
}

FakeAnswer FakeAnswer::envelope(int code, const QString &msg, const QJsonValue &data)
{
    return json(QJsonObject{{"code", code}, {"msg", msg}, {"data", data}});
}

FakeAnswer FakeAnswer::json(const QJsonValue &body, int status)
{
    return raw(status, jsonText(body));
}

FakeAnswer FakeAnswer::raw(int status, const QByteArray &body)
{
    FakeAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

FakeAnswer FakeAnswer::noContent()
{
    return raw(204, {});
}

FakeAnswer FakeAnswer::drop()
{
    FakeAnswer answer;
    answer.kind = Kind::Drop;
    return answer;
}

FakeAnswer FakeAnswer::hang()
{
    FakeAnswer answer;
    answer.kind = Kind::Hang;
    return answer;
}

// The body field holds the piece that is repeated, not the whole body. Without closeAfter() the
// limit stays at -1, which means no end.
FakeAnswer FakeAnswer::endless(const QByteArray &chunk, int gapMs, int status)
{
    FakeAnswer answer = raw(status, chunk);
    answer.kind = Kind::Endless;
    answer.chunkGapMs = gapMs;
    return answer;
}

// Like the other modifiers, this changes the answer in place and returns it, so calls can be
// chained. On a temporary the reference is good only within the same statement; copy the result to
// keep it.
FakeAnswer &FakeAnswer::after(int ms)
{
    delayMs = ms;
    return *this;
}

FakeAnswer &FakeAnswer::heldBack()
{
    held = true;
    return *this;
}

FakeAnswer &FakeAnswer::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

FakeAnswer &FakeAnswer::inChunks(int parts, int gapMs)
{
    // Zero or negative parts count as one, which sends the body in a single write.
    chunks = std::max(1, parts);
    chunkGapMs = gapMs;
    return *this;
}

// Counts body bytes only, not the head, and matters only for endless answers. With 0 the
// connection closes right after the head.
FakeAnswer &FakeAnswer::closeAfter(qint64 bytes)
{
    endlessLimit = bytes;
    return *this;
}

FakeAnswer &FakeAnswer::stallAfter(int bytes)
{
    // 0 sends the head alone; a negative value, the default, means no stall.
    stallAfterBytes = bytes;
    return *this;
}

// The first of several headers with the same name wins. An absent header and one with an empty
// value look the same here; hasHeader() tells them apart.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString FakeRequest::queryValue(const QString &key) const
{
    // Splits before decoding, so an encoded & or = stays inside its value. Only the first =
    // separates: "a=b=c" gives "b=c" for a. The first of several equal keys wins.
    for (const QByteArray &pair : rawQuery.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)) == key)
            return eq < 0 ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return {};
}

QJsonObject FakeRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// A client connection: bytes not yet parsed, and whether an answer is under way (requests on one
// connection are answered in order).
struct FakeBackend::Connection
{
    QByteArray buffer;
    bool answering = false;
    bool stalled = false; // its answer stopped part-way (stallAfter)
};

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::_onNewConnection);
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeBackend::~FakeBackend()
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // Disconnects first: abort() can emit disconnected, and that handler would remove the
        // entry from the hash during this loop and delete the same Connection.
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.value();
    }
    m_connections.clear();
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeBackend::urlOn(const QString &host, const QString &path) const
{
    return QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path);
}

void FakeBackend::enqueue(const QByteArray &method, const QString &path, const FakeAnswer &answer)
{
    m_queues[routeKey(method, path)].append(answer);
}

void FakeBackend::setDefaultAnswer(const FakeAnswer &answer)
{
    m_default = answer;
}

int FakeBackend::pending(const QByteArray &method, const QString &path) const
{
    return static_cast<int>(m_queues.value(routeKey(method, path)).size());
}

int FakeBackend::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const FakeRequest &request : m_log)
        if (request.method == method && request.path == path)
            ++n;
    return n;
}

FakeRequest FakeBackend::last() const
{
    return m_log.isEmpty() ? FakeRequest{} : m_log.last();
}

bool FakeBackend::waitForRequests(int n, int timeoutMs) const
{
    // Waits by running the event loop, which also lets this server accept and read in the same
    // thread. The count starts again from zero after clear().
    return QTest::qWaitFor([&] { return m_log.size() >= n; }, timeoutMs);
}

void FakeBackend::clear()
{
    // Answers held back, the default answer, the latency and open connections stay as they are.
    m_log.clear();
    m_queues.clear();
}

int FakeBackend::releaseHeld()
{
    // Empties the list before sending, so an answer held back meanwhile waits for the next call.
    // The returned count includes answers whose client has already gone.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, answer] : held)
        _answer(socket, answer);
    return int(held.size());
}

int FakeBackend::trickle(const QByteArray &bytes)
{
    int fed = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (!it.value()->stalled || it.key()->state() != QAbstractSocket::ConnectedState)
            continue;
        // The connection stays marked as stalled, so repeated calls can feed the same answer bit
        // by bit.
        it.key()->write(bytes);
        it.key()->flush();
        ++fed;
    }
    return fed;
}

void FakeBackend::_onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The hash owns the Connection, which is deleted when the socket disconnects or the
        // back-end is destroyed.
        m_connections.insert(socket, new Connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            delete m_connections.take(socket);
            // The socket is still emitting its signal here, so it must not be deleted directly.
            socket->deleteLater();
        });
    }
}

void FakeBackend::_onReadyRead(QTcpSocket *socket)
{
    Connection *connection = m_connections.value(socket);
    if (!connection)
        return;
    // Bytes are taken in even while an answer is under way; they stay in the buffer until _done()
    // returns here.
    connection->buffer.append(socket->readAll());
    if (connection->answering)
        return;

    const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    FakeRequest request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // With headEnd at 60 and a Content-Length of 10, the body starts at 64 and 74 bytes are
    // needed. Until then nothing is removed from the buffer, and the next read parses the head
    // again.
    const qsizetype bodyStart = headEnd + 4;
    if (connection->buffer.size() < bodyStart + contentLength)
        return; // wait for the rest of the body
    request.body = connection->buffer.mid(bodyStart, contentLength);
    // Removes just this request; what is left belongs to the next one on the connection.
    connection->buffer.remove(0, bodyStart + contentLength);

    const qsizetype question = request.target.indexOf('?');
    const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));

    m_log.append(request);
    // Emitted before an answer is chosen, so a directly connected slot can still enqueue the
    // answer to this very request.
    emit requestReceived(request);

    // A queued answer comes first, then the default set by the test. Otherwise the built-in
    // envelope carries 404 as its code, while its HTTP status is 200.
    QList<FakeAnswer> &queue = m_queues[routeKey(request.method, request.path)];
    FakeAnswer answer;
    if (!queue.isEmpty())
        answer = queue.takeFirst();
    else if (m_default)
        answer = *m_default;
    else
        answer = FakeAnswer::envelope(
                     404, QStringLiteral("no answer for %1 %2").arg(QString::fromLatin1(request.method), request.path))
                     .withHeader("X-Fake-Default", "1");
    // Must be set before _answer(), which may finish within the call and clear it again through
    // _done().
    connection->answering = true;

    // The socket may be gone by the time a late answer is due: keep a guarded pointer.
    QPointer<QTcpSocket> guarded(socket);
    // Holding back takes precedence over any delay. Otherwise the delays add up: after(50) with a
    // latency of 20 answers after 70 ms.
    if (answer.held)
        m_held.append({guarded, answer});
    else if (answer.delayMs + m_latencyMs > 0)
        QTimer::singleShot(answer.delayMs + m_latencyMs, this, [this, guarded, answer] { _answer(guarded, answer); });
    else
        _answer(guarded, answer);
}

void FakeBackend::_answer(QPointer<QTcpSocket> socket, const FakeAnswer &answer)
{
    if (!socket)
        return;
    switch (answer.kind) {
    case FakeAnswer::Kind::Drop: socket->abort(); return;
    // The connection stays marked as answering, so further requests on it are only buffered.
    case FakeAnswer::Kind::Hang: return;
    case FakeAnswer::Kind::Endless: {
        // No length: the body ends only when the connection does, and this one never ends it.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status)
                          + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        for (const auto &[name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n");
        _sendEndless(socket, answer.body, answer.chunkGapMs, answer.endlessLimit);
        return;
    }
    case FakeAnswer::Kind::Respond: break;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    bool hasContentType = false;
    for (const auto &header : answer.headers)
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            hasContentType = true;
    // A Content-Type given by the test replaces the standard one. A 204 has no body, so it gets
    // neither type nor length.
    if (!hasContentType && answer.status != 204)
        head += "Content-Type: application/json; charset=utf-8\r\n";
    if (answer.status != 204)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);

    // The head has already announced the full length: with a 40-byte body and stallAfter(10) the
    // client goes on waiting for 30 bytes. _done() is not called, so the connection takes no
    // further request.
    if (answer.stallAfterBytes >= 0) {
        socket->write(answer.body.left(answer.stallAfterBytes));
        if (Connection *connection = m_connections.value(socket.data()))
            connection->stalled = true;
        return; // silence from here on, unless the test trickles more
    }
    if (answer.chunks <= 1 || answer.body.isEmpty()) {
        socket->write(answer.body);
        _done(socket);
        return;
    }
    _sendChunks(socket, answer.body, answer.chunks, answer.chunkGapMs);
}

void FakeBackend::_sendChunks(QPointer<QTcpSocket> socket, QByteArray rest, int parts, int gapMs)
{
    if (!socket)
        return;
    // Divides what is left by the parts left, so rounding evens out: 10 bytes in 4 parts go as 2,
    // 2, 3, 3. At least one byte is sent each time, so 2 bytes in 4 parts end after two writes.
    const qsizetype size = parts <= 1 ? rest.size() : std::max<qsizetype>(1, rest.size() / parts);
    socket->write(rest.left(size));
    // Hands the part to the system now, so that it doesn't wait in Qt's buffer and join the next
    // one.
    socket->flush();
    rest.remove(0, size);
    if (rest.isEmpty()) {
        _done(socket);
        return;
    }
    QTimer::singleShot(gapMs, this,
                       [this, socket, rest, parts, gapMs] { _sendChunks(socket, rest, parts - 1, gapMs); });
}

void FakeBackend::_sendEndless(QPointer<QTcpSocket> socket, QByteArray chunk, int gapMs, qint64 left)
{
    // Ends the chain of timers once the client has gone.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (left == 0) {
        // Closes only after the bytes already written have been sent, unlike abort().
        socket->disconnectFromHost();
        return;
    }
    // Never more than a few chunks in the socket's buffer: the client sets the pace.
    if (socket->bytesToWrite() < 4 * chunk.size()) {
        // A limit of 10 with 4-byte chunks sends 4, 4 and 2, and the next round closes. A negative
        // limit is not counted down. A round skipped because the buffer is full leaves the limit
        // unchanged.
        const QByteArray part = left < 0 || left >= chunk.size() ? chunk : chunk.left(left);
        socket->write(part);
        if (left > 0)
            left -= part.size();
    }
    QTimer::singleShot(gapMs, this, [this, socket, chunk, gapMs, left] { _sendEndless(socket, chunk, gapMs, left); });
}

void FakeBackend::_done(QPointer<QTcpSocket> socket)
{
    if (!socket)
        return;
    if (Connection *connection = m_connections.value(socket.data())) {
        connection->answering = false;
        // A request that came during the answer is already in the buffer and may cause no new
        // readyRead, so it is picked up here. Going through the event loop keeps a run of such
        // requests from nesting calls. An incomplete head waits for more bytes.
        if (connection->buffer.contains("\r\n\r\n"))
            QTimer::singleShot(0, this, [this, socket] {
                if (socket)
                    _onReadyRead(socket.data());
            });
    }
}
