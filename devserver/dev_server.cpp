#include "dev_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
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

} // namespace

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
    DevResponse response = oversize ? DevResponse::http(413, QStringLiteral("请求内容过大，最多 1 MiB"))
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
