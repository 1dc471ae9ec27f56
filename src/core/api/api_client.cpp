/*
 * Runs merchant back-end operations as coroutines that end in JSON or in an ApiException. Each
 * operation builds its URL, wraps the transport's send in a Call and hands it to _request, which
 * checks the monitor, awaits the call and decides on another attempt. An answer's body goes
 * through unwrapBody and a TransportError through _toApiException; failures from either pass
 * _noteRefusal before they are thrown, while the offline refusal does not.
 */
#include "core/api/api_client.h"

#include "core/config/app_config.h"
#include "core/network/network_monitor.h"
#include "core/platform/clock.h"
#include "core/storage/session_store.h"
#include "core/utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

// The write text can say that nothing was submitted because _guardOffline throws before the call
// starts and writes get a single attempt.
const QString kOfflineRead = QStringLiteral("网络已断开，请检查网络后重试");
const QString kOfflineWrite = QStringLiteral("网络已断开：这次操作没有提交，网络恢复后请重试");
const QString kBadFormat = QStringLiteral("服务端返回格式异常");
const QString kFailed = QStringLiteral("请求失败");
const QString kTimeout = QStringLiteral("请求超时，请检查网络");
const QString kNoConnection = QStringLiteral("无法连接服务器，请检查网络");
const QString kTooLarge = QStringLiteral("服务端返回的数据过大，无法读取");
const QString kInsecure =
    QStringLiteral("服务器地址未加密，已拒绝连接：密码和收款信息不能明文发往其他机器，请联系管理员改用 https 地址");

// An integral JSON number in int range (QJsonDocument reads 3 and 3.0 alike, so both count).
std::optional<int> jsonInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range test has to come before the cast, since converting a double outside int's range is
    // undefined behaviour. 3.0 gives 3; 3.5 and 1e10 give nullopt.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

// The text form of a JSON value, as a message or a number to read.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return numberText(value.toDouble());
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return QStringLiteral("null");
    }
}

// The envelope's "data": null when missing (and so after a 204).
QJsonValue dataOf(const QJsonObject &envelope)
{
    const QJsonValue data = envelope.value(QLatin1String("data"));
    return data.isUndefined() ? QJsonValue(QJsonValue::Null) : data;
}

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

bool isRetryable(const TransportError &failure)
{
    switch (failure.kind()) {
    case TransportFailure::ConnectTimeout:
    case TransportFailure::ReceiveTimeout:
    case TransportFailure::ConnectionError: return true;
    // A missing status counts as 0, so it is not retried; 503 is, 404 is not.
    case TransportFailure::BadResponse: return failure.status().value_or(0) >= 500;
    default: return false;
    }
}

// What a failed transfer tells about the request: an answer below 500 is the back-end's refusal,
// a failed TLS handshake sent nothing; after anything else it may have been carried out.
ApiException::Delivery deliveryOf(const TransportError &failure)
{
    switch (failure.kind()) {
    case TransportFailure::BadCertificate:
    // The transport raises Insecure before its first exchange, so nothing has left the machine.
    case TransportFailure::Insecure: return ApiException::Delivery::NotSent;
    case TransportFailure::BadResponse:
        return failure.status().value_or(0) >= 500 ? ApiException::Delivery::Unknown : ApiException::Delivery::Refused;
    default: return ApiException::Delivery::Unknown;
    }
}

} // namespace

QJsonObject unwrapBody(const QByteArray &body, int status)
{
    // A 204 has no body, and parsing the empty bytes would end in the format error below.
    if (status == 204)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The delivery is Unknown because a write may have been carried out even though its answer
    // cannot be read.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ApiException(kBadFormat, std::nullopt, std::nullopt, ApiException::Delivery::Unknown);
    QJsonObject envelope = document.object();
    const QJsonValue code = envelope.value(QLatin1String("code"));
    // Only the number 0 passes as a success code: the string "0" is thrown as a failure, with no
    // business code since jsonInt takes numbers only.
    if (!isPresent(code) || (code.isDouble() && code.toDouble() == 0.0))
        return envelope;
    const QJsonValue msg = envelope.value(QLatin1String("msg"));
    const std::optional<int> businessCode = jsonInt(code);
    // With the code in both fields, an envelope code of 401 inside a 200 answer still meets the
    // test in _noteRefusal. Delivery keeps its default, Refused.
    throw ApiException(isPresent(msg) ? textOf(msg) : kFailed, businessCode, businessCode);
}

// The session and monitor are held in QPointers, which turn null when the objects are destroyed,
// and both are tested before use. The clock is a plain pointer used without a test, so it must be
// non-null and outlive the client.
ApiClient::ApiClient(ApiTransportSettings settings, SessionStore *session, NetworkMonitor *monitor, Clock *clock,
                     QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_transport(new ApiTransport(std::move(settings), session, clock, network, this))
    , m_session(session)
    , m_monitor(monitor)
    , m_clock(clock)
{
}

SessionStore *ApiClient::session() const
{
    return m_session;
}

ApiTransportSettings ApiClient::defaultSettings()
{
    ApiTransportSettings settings;
    settings.baseUrl = AppConfig::baseUrl();
    settings.logRequests = AppConfig::isLocal();
    return settings;
}

ApiClient *ApiClient::instance()
{
    // Created on the first call, without a parent, and kept for the rest of the process.
    static ApiClient *client =
        new ApiClient(defaultSettings(), SessionStore::instance(), NetworkMonitor::instance(), Clock::system());
    return client;
}

QCoro::Task<QJsonValue> ApiClient::getData(QString path, ApiQuery query)
{
    const QUrl url = m_transport->urlFor(path, query);
    // Each invocation starts a new transfer from the captured url, which is what lets _request
    // repeat a read.
    Call call = [this, url] { return m_transport->send(QByteArrayLiteral("GET"), url); };
    const QJsonObject envelope = co_await _request(std::move(call), true);
    co_return dataOf(envelope);
}

QCoro::Task<ApiList> ApiClient::getList(QString path, ApiQuery query)
{
    const QUrl url = m_transport->urlFor(path, query);
    Call call = [this, url] { return m_transport->send(QByteArrayLiteral("GET"), url); };
    const QJsonObject envelope = co_await _request(std::move(call), true);
    co_return listOf(envelope);
}

ApiList listOf(const QJsonObject &envelope)
{
    ApiList list;
    const QJsonValue data = envelope.value(QLatin1String("data"));
    if (data.isArray())
        list.data = data.toArray();
    const int entries = static_cast<int>(list.data.size());
    list.total = entries;
    // The first key that is present and not null decides, even when its value cannot be read: with
    // 3 entries, an unreadable "total_count" and a "total" of 7, the result is 3.
    for (const char *key : {"total_count", "total"}) {
        const QJsonValue total = envelope.value(QLatin1String(key));
        if (!isPresent(total))
            continue;
        if (const auto integer = jsonInt(total)) {
            list.total = *integer;
        } else {
            // Reached for totals sent as text; the range is checked before narrowing to int.
            const auto parsed = parseWholeNumber(textOf(total));
            if (parsed && *parsed >= std::numeric_limits<int>::min() && *parsed <= std::numeric_limits<int>::max())
                list.total = static_cast<int>(*parsed);
        }
        break;
    }
    return list;
}

QCoro::Task<QJsonValue> ApiClient::postData(QString path, std::optional<JsonBody> data)
{
    const QUrl url = m_transport->urlFor(path);
    Call call = [this, url, data] { return m_transport->send(QByteArrayLiteral("POST"), url, data); };
    // idempotent stays false, so a time-out is never followed by a second POST.
    const QJsonObject envelope = co_await _request(std::move(call));
    co_return dataOf(envelope);
}

QCoro::Task<QJsonValue> ApiClient::putData(QString path, JsonBody body)
{
    const QUrl url = m_transport->urlFor(path);
    Call call = [this, url, body] { return m_transport->send(QByteArrayLiteral("PUT"), url, body); };
    const QJsonObject envelope = co_await _request(std::move(call));
    co_return dataOf(envelope);
}

QCoro::Task<> ApiClient::deleteData(QString path)
{
    const QUrl url = m_transport->urlFor(path);
    Call call = [this, url] { return m_transport->send(QByteArrayLiteral("DELETE"), url); };
    // The envelope is dropped, but a non-zero code in it still throws.
    co_await _request(std::move(call));
}

QCoro::Task<QJsonObject> ApiClient::_request(Call call, bool idempotent)
{
    for (int attempt = 1;; ++attempt) {
        // Checked inside the loop, so a connection lost during the back-off ends a read with the
        // offline message instead of another attempt.
        _guardOffline(idempotent);
        // Read before sending, because the login state may change while the call is awaited.
        const bool hadToken = m_session && m_session->isLoggedIn();
        std::optional<TransportResponse> answer;
        std::optional<TransportError> failure;
        try {
            answer = co_await call();
        } catch (const TransportError &error) {
            // Kept for use after the handler, as C++ does not allow co_await inside a catch block.
            failure = error;
        }
        if (answer) {
            try {
                // A refusal in the envelope or an unreadable body is thrown at once, without a
                // retry even for reads.
                co_return unwrapBody(answer->body, answer->status);
            } catch (const ApiException &refusal) {
                _noteRefusal(refusal, hadToken);
                throw;
            }
        }
        // Without an answer, failure is set here: any exception other than TransportError has
        // already left the loop.
        if (idempotent && attempt < kMaxAttempts && isRetryable(*failure)) {
            // The shift doubles the wait: 400 × 1 ms after attempt 1, 400 × 2 ms after attempt 2.
            co_await m_clock->sleep(kBaseDelay * (1 << (attempt - 1)));
            continue;
        }
        const ApiException error = _toApiException(*failure);
        _noteRefusal(error, hadToken);
        throw error;
    }
}

void ApiClient::_noteRefusal(const ApiException &failure, bool hadToken)
{
    // A 401 to a request sent without a login, such as wrong credentials, must not be reported as
    // a lost session.
    if (hadToken && (failure.statusCode() == 401 || failure.code() == 401))
        emit unauthorized();
}

void ApiClient::_guardOffline(bool idempotent) const
{
    // No monitor counts as online. The flag only selects the message here.
    if (m_monitor && !m_monitor->online())
        throw ApiException(idempotent ? kOfflineRead : kOfflineWrite, std::nullopt, std::nullopt,
                           ApiException::Delivery::NotSent);
}

ApiException ApiClient::_toApiException(const TransportError &failure)
{
    const std::optional<int> status = failure.status();
    const ApiException::Delivery delivery = deliveryOf(failure);
    // The back-end's own text wins over the fixed ones: status 422 with {"msg": "x", "code": 7}
    // gives message "x", statusCode 422 and code 7. A body that is not a JSON object, or has
    // neither text, falls through to the switch.
    if (!failure.body().isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(failure.body());
        if (document.isObject()) {
            const QJsonObject body = document.object();
            QJsonValue text = body.value(QLatin1String("msg"));
            if (!isPresent(text))
                text = body.value(QLatin1String("error"));
            if (isPresent(text))
                return ApiException(textOf(text), status, jsonInt(body.value(QLatin1String("code"))), delivery);
        }
    }
    switch (failure.kind()) {
    case TransportFailure::ConnectTimeout:
    case TransportFailure::ReceiveTimeout: return ApiException(kTimeout, status, std::nullopt, delivery);
    case TransportFailure::ConnectionError: return ApiException(kNoConnection, status, std::nullopt, delivery);
    case TransportFailure::TooLarge: return ApiException(kTooLarge, status, std::nullopt, delivery);
    case TransportFailure::Insecure: return ApiException(kInsecure, status, std::nullopt, delivery);
    default:
        // A 502 without a readable message ends as "请求失败(502)"; "-" stands in when there was no
        // status.
        return ApiException(QStringLiteral("请求失败(%1)").arg(status ? QString::number(*status) : QStringLiteral("-")),
                            status, std::nullopt, delivery);
    }
}
