#pragma once

// The local merchant back-end for development and end-to-end tests: in memory, seeded from a
// JSON data file, answering in the back-end's envelope. Not part of the product.

#include <QAbstractHttpServer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUrlQuery>

#include <functional>
#include <optional>

struct DevRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path; // decoded path, e.g. /api/merchant/canteen/v1/dish_orders/12
    QUrlQuery query; // decoded query
    QHash<QString, QString> params; // ":name" segments of the matched route
    QJsonValue body; // the JSON body, or undefined when none or unreadable
    QByteArray bearer; // token of the "Authorization: Bearer ..." header, if any

    QJsonObject bodyObject() const { return body.toObject(); }
    qint64 paramId(const QString &name) const { return params.value(name).toLongLong(); }
};

struct DevResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;

    // {"code":0,"msg":"ok","data":data}
    static DevResponse ok(const QJsonValue &data = QJsonValue::Null);
    // A list answer with its total count.
    static DevResponse list(const QJsonArray &rows, qint64 total = -1);
    // {"code":code,"msg":msg,"data":null} with HTTP 200, as the back-end reports business errors.
    static DevResponse fail(int code, const QString &msg);
    static DevResponse http(int status, const QString &msg);
    // HTTP 401 in the envelope: the request's token is missing, unknown or signed out.
    static DevResponse unauthorized();
    static DevResponse raw(int status, const QByteArray &body, const QByteArray &contentType);
};

// A fault the dev back-end plays on the answers of matching requests, after the request was
// carried out and recorded, so tests can show what the desk does when an answer never arrives.
struct DevFault
{
    enum class Mode {
        Drop, // the connection is closed without an answer
        Empty, // 200 with an empty body
        Html502, // a gateway's HTML error page
        Delay, // the answer, delayMs later
    };
    QByteArray method;
    QString pathSuffix; // matches a request path that ends with it
    Mode mode = Mode::Drop;
    int delayMs = 0;
    int times = 1; // answers left to spoil
};

class DevServer;
class RequestScreen;
class QHostAddress;
using DevHandler = std::function<DevResponse(DevServer &, const DevRequest &)>;

class DevServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit DevServer(QJsonObject seed, QObject *parent = nullptr);

    // Listens on address:port (0: a free one) and gives the port, 0 when it cannot. Each request is
    // screened before it is read: a body announced past the limit is answered 413 at once, and
    // one that grows past it (sent without a length, or longer than announced) is cut off with
    // the same answer, so the server never holds more than the limit of any request.
    quint16 listenScreened(const QHostAddress &address, quint16 port);

    // Route patterns are paths whose segments may be ":name" placeholders. A literal segment wins
    // over a placeholder, so "/dish_orders/kds_board" is matched before "/dish_orders/:id".
    void route(const QByteArray &method, const QString &pattern, DevHandler handler);

    // The seed data file as loaded; route files keep their mutable state beside it.
    const QJsonObject &seed() const { return m_seed; }

    // Free state per area, created on first use: route files keep their in-memory data here.
    QJsonObject &area(const QString &name) { return m_areas[name]; }

    // Signed-in sessions: token -> account username. Filled by the sign-in routes.
    QHash<QByteArray, QString> &sessions() { return m_sessions; }
    // The account of the request's token, or an empty string when the token is missing or unknown.
    QString accountOf(const DevRequest &request) const { return m_sessions.value(request.bearer); }

    qint64 nextId() { return ++m_lastId; }

    // Faults for the next matching answers ("POST /api/dev/faults"); clearFaults drops them all.
    void addFault(DevFault fault) { m_faults.append(std::move(fault)); }
    void clearFaults() { m_faults.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        DevHandler handler;
        int literalCount = 0;
    };
    const Route *_match(const QByteArray &method, const QStringList &segments, QHash<QString, QString> *params) const;
    // The fault for this request, used up by one; none when no fault matches.
    std::optional<DevFault> _takeFault(const DevRequest &request);

    QJsonObject m_seed;
    QList<Route> m_routes;
    QHash<QString, QJsonObject> m_areas;
    QHash<QByteArray, QString> m_sessions;
    QList<DevFault> m_faults;
    qint64 m_lastId = 100000;
    RequestScreen *m_screen = nullptr;
};

// Each devserver/*_routes.cpp registers its routes with one static DevRoutes object:
//   static DevRoutes routes([](DevServer &server) { server.route("GET", "/api/...", handler); });
class DevRoutes
{
public:
    using Installer = std::function<void(DevServer &)>;
    explicit DevRoutes(Installer installer);
    static void installAll(DevServer &server);
};
