#pragma once

#include "core/api/json_writer.h"
#include "core/api/query.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class Clock;
class QIODevice;
class QNetworkAccessManager;
class SessionStore;

// One answer with a status of 200 to 299.
struct TransportResponse
{
    QUrl url;
    int status = 0;
    QByteArray body; // empty for a download (the body went to the sink)
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Why a transfer failed.
enum class TransportFailure {
    ConnectTimeout, // no connection within the connect time-out
    ReceiveTimeout, // no data for the receive time-out after the request went out
    BadCertificate,
    BadResponse, // an answer with a status outside 200..299 (status and body kept)
    TooLarge, // a 2xx answer whose body passed ApiTransportSettings::maxAnswerBytes
    Cancelled, // TransportCancel::cancel(), or the transfer was aborted
    Insecure, // not sent: plain http to another machine, or not a web address (AppConfig::isSafeAddress)
    ConnectionError,
    Other,
};

// A failed transfer. For BadResponse (and whenever an answer had begun) status, headers and the
// answer's body are kept.
class TransportError : public std::exception
{
public:
    TransportError(TransportFailure kind, QUrl url, QString description, std::optional<int> status = std::nullopt,
                   QByteArray body = {}, QList<std::pair<QByteArray, QByteArray>> headers = {});

    TransportFailure kind() const { return m_kind; }
    const QUrl &url() const { return m_url; }
    const QString &description() const { return m_description; }
    const std::optional<int> &status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    const QList<std::pair<QByteArray, QByteArray>> &headers() const { return m_headers; }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    TransportFailure m_kind;
    QUrl m_url;
    QString m_description;
    std::optional<int> m_status;
    QByteArray m_body;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_what;
};

// A switch that cancels the transfers it was given to. A cancelled transfer fails with
// TransportFailure::Cancelled (never with a time-out). Once cancelled it stays cancelled.
class TransportCancel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

struct ApiTransportSettings
{
    // Base address; request paths are appended to it as text (a path in it is kept).
    QString baseUrl;
    // No connection (request not sent) within this time: ConnectTimeout.
    std::chrono::milliseconds connectTimeout{10'000};
    // No data for this long once the request went out: ReceiveTimeout.
    std::chrono::milliseconds receiveTimeout{20'000};
    // No complete answer this long after a request began (its redirects included), however often
    // data arrives: ReceiveTimeout, so an answer that trickles in cannot hold the desk for ever.
    // For download() it runs until a 2xx answer's body begins, which is then timed only by the
    // receive time-out: a package may take long, and its size is bounded by the caller.
    std::chrono::milliseconds answerDeadline{60'000};
    // The most a 2xx answer's body may hold (a download's goes to its sink instead). The largest
    // list the desk reads is the catalogue: 100,000 dishes with options and set meals are about
    // 82 MiB. A longer body ends the attempt as TooLarge.
    qint64 maxAnswerBytes = 256LL * 1024 * 1024;
    // The most an error or redirect answer's body may hold: it carries a message at most. A longer
    // body ends the attempt as BadResponse with its status and no body.
    qint64 maxErrorBytes = 16 * 1024;
    // Write each request, answer and failure to the developer log (category "canteen.http"),
    // with the secrets masked (see requestLogMasks in api_transport.cpp).
    bool logRequests = false;
};

// Whether token may go into an "Authorization: Bearer" header as it is: one or more of the letters,
// digits and "-._~+/" a bearer token is made of, then "=" signs only (RFC 6750). Anything else (a
// line break above all, which would start a header of its own) is no token the desk can send.
bool isBearerToken(const QString &token);

// The configured HTTP transport of the desk: base address, JSON headers, the bearer header and the
// time-outs. ApiClient adds the envelope, the retry and the offline rules on top; the self-update
// uses get() and download() directly, with none of those rules.
//
// The "Authorization: Bearer <token>" header is set at each request from SessionStore::token()
// when the token is non-empty and a bearer token (isBearerToken), and only for addresses with the base address's scheme, host and
// port: an address given by the server (a download) never receives the token elsewhere. Redirects
// are followed by the transport itself under the same rule.
//
// Nothing is sent in clear to another machine: a request goes out over https, or over plain http
// only to this machine (AppConfig::isSafeAddress); any other address fails as Insecure before a
// connection is made. A redirect is followed only to an address of the same kind, and never from
// https to http.
class ApiTransport : public QObject
{
    Q_OBJECT
public:
    // network may be null: the transport then makes its own. Timers run on clock.
    ApiTransport(ApiTransportSettings settings, SessionStore *session, Clock *clock,
                 QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);

    const ApiTransportSettings &settings() const { return m_settings; }

    // The base address joined with path as text, plus the strictly encoded query.
    QUrl urlFor(const QString &path, const ApiQuery &query = {}) const;
    // Whether a request to url carries the bearer header (same scheme, host and port as the base).
    bool sendsTokenTo(const QUrl &url) const;

    // One request with an optional JSON body ("Content-Type: application/json" when there is
    // one). Completes with a 2xx answer or fails with TransportError.
    QCoro::Task<TransportResponse> send(QByteArray method, QUrl url, std::optional<JsonBody> body = std::nullopt,
                                        QPointer<TransportCancel> cancel = nullptr);

    // GET of an absolute address (the version check), under the same answer deadline.
    // receiveTimeout, when given, replaces the configured receive time-out for this request.
    QCoro::Task<TransportResponse> get(QUrl url, QPointer<TransportCancel> cancel = nullptr,
                                       std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt);

    // Streams the answer's body into sink as it arrives (a 2xx answer only; an error answer's body,
    // up to maxErrorBytes, stays in the TransportError). progress gets (received, total) with
    // total -1 when unknown. The answer deadline holds until a 2xx body begins (redirects and error
    // answers included); from then on only the receive time-out counts, from the last data, so a
    // long download is not cut off.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    QCoro::Task<TransportResponse> download(QUrl url, QIODevice *sink, Progress progress = {},
                                            QPointer<TransportCancel> cancel = nullptr);

private:
    struct Call;
    QCoro::Task<TransportResponse> _run(Call call);
    QCoro::Task<TransportResponse> _once(Call call);

    ApiTransportSettings m_settings;
    QUrl m_base;
    QPointer<SessionStore> m_session;
    Clock *m_clock;
    QNetworkAccessManager *m_network;
};
