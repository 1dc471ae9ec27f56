#include "dev_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

QList<DevRoutes::Installer> &installers()
{
    static QList<DevRoutes::Installer> list;
    return list;
}

// The largest request body read: the desk never sends more than a few kilobytes.
constexpr qsizetype kMaxBodyBytes = 1 << 20;
// The largest request line and headers read.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// What a refused client may still send while it reads the refusal; then the connection goes.
constexpr qint64 kMaxDiscardBytes = 16 << 20;
constexpr int kRefusedLingerMs = 5000;
const QString kTooLarge = QStringLiteral("请求内容过大，最多 1 MiB");

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    default: return "OTHER";
    }
}

QByteArray envelope(int code, const QString &msg, const QJsonValue &data, qint64 total = -1)
{
    QJsonObject body{{"code", code}, {"msg", msg}, {"data", data}};
    if (total >= 0)
        body.insert("total_count", total);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

DevResponse make(int status, QByteArray body)
{
    DevResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// The Content-Length of a request head; -1 when it has none that reads.
qint64 announcedLength(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        return ok ? length : -1;
    }
    return -1;
}

} // namespace

// The listening socket of the dev server. It sees each connection's bytes before Qt's request
// parser does (its readyRead handler is connected first) and refuses a request whose body would
// pass kMaxBodyBytes: by the announced length before any of the body is read, or once more bytes
// came than a head and the largest body take.
class RequestScreen : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

    // A request on socket was read whole: the next bytes begin a new one.
    void requestDone(QTcpSocket *socket)
    {
        if (m_screens.contains(socket))
            m_screens[socket] = Screen();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        m_screens.insert(socket, Screen());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _screen(socket); });
        connect(socket, &QObject::destroyed, this, [this, socket] { m_screens.remove(socket); });
        addPendingConnection(socket);
    }

private:
    struct Screen
    {
        QByteArray head; // the head so far, until its end is seen
        bool headRead = false;
        qint64 seen = 0; // bytes of this request so far
        bool refused = false;
        qint64 discarded = 0;
    };

    void _screen(QTcpSocket *socket)
    {
        Screen &screen = m_screens[socket];
        if (screen.refused) {
            _discard(socket, screen);
            return;
        }
        const qint64 available = socket->bytesAvailable();
        if (!screen.headRead) {
            screen.head += socket->peek(std::min<qint64>(available, kMaxHeadBytes - screen.head.size()));
            const qsizetype end = screen.head.indexOf("\r\n\r\n");
            if (end >= 0) {
                screen.headRead = true;
                if (announcedLength(screen.head.left(end)) > kMaxBodyBytes) {
                    _refuse(socket, screen);
                    return;
                }
                screen.head.clear();
            }
        }
        screen.seen += available;
        if (screen.seen > kMaxHeadBytes + kMaxBodyBytes)
            _refuse(socket, screen);
    }

    // Answers 413, then reads only to throw away what still comes: closing at once would reset
    // a connection the client is still sending on, and the refusal with it. The connection goes
    // when the client closes it, after kMaxDiscardBytes more, or a few seconds on.
    void _refuse(QTcpSocket *socket, Screen &screen)
    {
        screen.refused = true;
        QTextStream(stdout) << "request body past " << kMaxBodyBytes << " bytes -> 413" << Qt::endl;
        const QByteArray body = DevResponse::http(413, kTooLarge).body;
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QTimer::singleShot(kRefusedLingerMs, socket, [socket] { socket->disconnectFromHost(); });
        _discard(socket, screen);
    }

    void _discard(QTcpSocket *socket, Screen &screen)
    {
        screen.discarded += socket->skip(socket->bytesAvailable());
        if (screen.discarded > kMaxDiscardBytes)
            socket->abort();
    }

    QHash<QTcpSocket *, Screen> m_screens;
};

DevResponse DevResponse::ok(const QJsonValue &data)
{
    return make(200, envelope(0, QStringLiteral("ok"), data));
}

DevResponse DevResponse::list(const QJsonArray &rows, qint64 total)
{
    return make(200, envelope(0, QStringLiteral("ok"), rows, total < 0 ? rows.size() : total));
}

DevResponse DevResponse::fail(int code, const QString &msg)
{
    return make(200, envelope(code, msg, QJsonValue::Null));
}

DevResponse DevResponse::http(int status, const QString &msg)
{
    return make(status, envelope(status, msg, QJsonValue::Null));
}

DevResponse DevResponse::unauthorized()
{
    return http(401, QStringLiteral("登录已失效，请重新登录"));
}

DevResponse DevResponse::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    DevResponse response = make(status, body);
    response.contentType = contentType;
    return response;
}

DevServer::DevServer(QJsonObject seed, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_seed(std::move(seed))
{
}

quint16 DevServer::listenScreened(const QHostAddress &address, quint16 port)
{
    m_screen = new RequestScreen(this);
    if (!m_screen->listen(address, port))
        return 0;
    bind(m_screen);
    return m_screen->serverPort();
}

void DevServer::route(const QByteArray &method, const QString &pattern, DevHandler handler)
{
    Route route{method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler)};
    route.literalCount = int(std::count_if(route.segments.begin(), route.segments.end(),
                                           [](const QString &s) { return !s.startsWith(QLatin1Char(':')); }));
    m_routes.append(std::move(route));
}

const DevServer::Route *DevServer::_match(const QByteArray &method, const QStringList &segments,
                                          QHash<QString, QString> *params) const
{
    const Route *best = nullptr;
    for (const Route &route : m_routes) {
        if (route.method != method || route.segments.size() != segments.size())
            continue;
        bool fits = true;
        for (int i = 0; i < segments.size() && fits; ++i) {
            const QString &want = route.segments.at(i);
            fits = want.startsWith(QLatin1Char(':')) || want == segments.at(i);
        }
        if (fits && (!best || route.literalCount > best->literalCount))
            best = &route;
    }
    if (best) {
        for (int i = 0; i < segments.size(); ++i)
            if (best->segments.at(i).startsWith(QLatin1Char(':')))
                params->insert(best->segments.at(i).mid(1), segments.at(i));
    }
    return best;
}

bool DevServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (m_screen)
        m_screen->requestDone(socket);
    DevRequest dev;
    dev.method = methodName(request.method());
    dev.path = request.url().path();
    dev.query = QUrlQuery(request.url());
    const QByteArray authorization = request.value("Authorization");
    if (authorization.startsWith("Bearer "))
        dev.bearer = authorization.mid(7);
    // Qt has read the whole body by now; an oversize one is answered on the same connection, as
    // any other answer, so the client reads the refusal instead of a dropped connection.
    const bool oversize = request.body().size() > kMaxBodyBytes;
    if (!oversize && !request.body().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
        if (error.error == QJsonParseError::NoError)
            dev.body = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }

    const Route *route = _match(dev.method, dev.path.split(QLatin1Char('/'), Qt::SkipEmptyParts), &dev.params);
    DevResponse response = oversize ? DevResponse::http(413, kTooLarge)
                           : route  ? route->handler(*this, dev)
                                    : DevResponse::http(404, QStringLiteral("接口不存在：%1").arg(dev.path));

    const std::optional<DevFault> fault = route ? _takeFault(dev) : std::nullopt;
    QTextStream(stdout) << dev.method << ' '
                        << request.url().toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority)
                        << " -> " << response.status << (fault ? " (spoilt by a fault)" : "") << Qt::endl;

    if (fault && fault->mode == DevFault::Mode::Drop) {
        // Carried out and recorded; the answer never leaves.
        QPointer<QTcpSocket> peer(socket);
        QTimer::singleShot(0, socket, [peer] {
            if (peer)
                peer->abort();
        });
        return true;
    }
    if (fault && fault->mode == DevFault::Mode::Empty)
        response = DevResponse::raw(200, QByteArray(), "application/json");
    if (fault && fault->mode == DevFault::Mode::Html502)
        response = DevResponse::raw(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");

    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto answer = [responder, response] {
        responder->writeStatusLine(QHttpServerResponder::StatusCode(response.status));
        responder->writeHeader("Content-Type", response.contentType);
        for (const auto &[key, value] : response.headers)
            responder->writeHeader(key, value);
        responder->writeHeader("Content-Length", QByteArray::number(response.body.size()));
        responder->writeBody(response.body);
    };
    if (fault && fault->mode == DevFault::Mode::Delay) {
        // A late answer is written only while the client still listens.
        QPointer<QTcpSocket> peer(socket);
        QTimer::singleShot(fault->delayMs, socket, [peer, answer] {
            if (peer && peer->state() == QAbstractSocket::ConnectedState)
                answer();
        });
        return true;
    }
    answer();
    return true;
}

std::optional<DevFault> DevServer::_takeFault(const DevRequest &request)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        DevFault &fault = m_faults[i];
        if (fault.method != request.method || !request.path.endsWith(fault.pathSuffix))
            continue;
        const DevFault taken = fault;
        if (--fault.times <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

void DevServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

DevRoutes::DevRoutes(Installer installer)
{
    installers().append(std::move(installer));
}

void DevRoutes::installAll(DevServer &server)
{
    for (const auto &install : installers())
        install(server);
}
