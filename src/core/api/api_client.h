#pragma once

#include "core/api/api_exception.h"
#include "core/api/api_list.h"
#include "core/api/api_transport.h"
#include "core/api/json_writer.h"
#include "core/api/query.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class NetworkMonitor;
class QNetworkAccessManager;
class SessionStore;

// The one HTTP client of the merchant back-end. Repositories build paths, queries and bodies and
// call the five operations; the client
// - refuses to send while the network monitor says offline (checked before every attempt),
// - tries reads up to 3 times in all, 400 ms then 800 ms apart, on time-outs, connection errors
//   and statuses of 500 or more; writes are sent once,
// - unwraps the envelope {"code", "msg", "data"}: "code" 0 or absent is success, status 204 an
//   empty success,
// - and raises ApiException for every envelope or transport failure.
//
// Tests build their own client against the fake back-end:
//   ApiClient client(ApiTransportSettings{backend.baseUrl()}, &session, &monitor, &clock);
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr std::chrono::milliseconds kBaseDelay{400};

    // A client over a transport of its own (owned by the client). network may be null.
    ApiClient(ApiTransportSettings settings, SessionStore *session, NetworkMonitor *monitor, Clock *clock,
              QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);

    // The process-wide client: AppConfig::baseUrl(), SessionStore::instance(),
    // NetworkMonitor::instance(), Clock::system(); the request log is on when AppConfig::isLocal().
    static ApiClient *instance();
    // The transport settings of the process-wide client.
    static ApiTransportSettings defaultSettings();

    // The session store whose token this client sends; the repositories read the current
    // sub-shop from it. May be null.
    SessionStore *session() const;

    // The configured transport, shared with the self-update.
    ApiTransport *transport() const { return m_transport; }

    // Reads (retried). getData gives the envelope's "data" (null when missing or after 204).
    QCoro::Task<QJsonValue> getData(QString path, ApiQuery query = {});
    // "data" when it is an array (else empty) and the total: "total_count", else "total", else the
    // number of entries.
    QCoro::Task<ApiList> getList(QString path, ApiQuery query = {});

    // Writes (sent once). They give the envelope's "data" (null when missing or after 204).
    QCoro::Task<QJsonValue> postData(QString path, std::optional<JsonBody> data = std::nullopt);
    QCoro::Task<QJsonValue> putData(QString path, JsonBody body);
    QCoro::Task<> deleteData(QString path);

signals:
    // A request sent with a session token was answered 401 (HTTP status or envelope code): the
    // back-end no longer takes that session. Emitted before the failure reaches the caller.
    void unauthorized();

private:
    using Call = std::function<QCoro::Task<TransportResponse>()>;

    // Runs call under the offline and retry rules and returns the unwrapped envelope.
    QCoro::Task<QJsonObject> _request(Call call, bool idempotent = false);
    void _guardOffline(bool idempotent) const;
    static ApiException _toApiException(const TransportError &failure);
    // Emits unauthorized when failure is a 401 to a request that carried a token.
    void _noteRefusal(const ApiException &failure, bool hadToken);

    ApiTransport *m_transport;
    QPointer<SessionStore> m_session;
    QPointer<NetworkMonitor> m_monitor;
    Clock *m_clock;
};

// The envelope of an answer with a 2xx status: an empty object for 204, the whole body when its
// "code" is absent, null or 0; otherwise ApiException with "msg" (or "请求失败") and the code, or
// "服务端返回格式异常" when the body is not a JSON object.
QJsonObject unwrapBody(const QByteArray &body, int status);

// A list answer's envelope taken apart as getList does: "data" when it is an array (otherwise an
// empty list) and "total_count", else "total", as an integer, else the number of entries.
ApiList listOf(const QJsonObject &envelope);
