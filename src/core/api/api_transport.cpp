#include "core/api/api_transport.h"

#include "core/api/log_mask.h"
#include "core/config/app_config.h"
#include "core/platform/clock.h"
#include "core/storage/session_store.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcHttp, "canteen.http")

namespace {

constexpr int kMaxRedirects = 10;

using Headers = QList<std::pair<QByteArray, QByteArray>>;

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray headerValue(const Headers &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

TransportFailure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return TransportFailure::ConnectTimeout;
    case QNetworkReply::OperationCanceledError: return TransportFailure::Cancelled;
    case QNetworkReply::SslHandshakeFailedError: return TransportFailure::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ContentReSendError: // the server closed the connection on a write
        return TransportFailure::ConnectionError;
    default: return TransportFailure::Other;
    }
}

const char *failureName(TransportFailure kind)
{
    switch (kind) {
    case TransportFailure::ConnectTimeout: return "connect time-out";
    case TransportFailure::ReceiveTimeout: return "receive time-out";
    case TransportFailure::BadCertificate: return "bad certificate";
    case TransportFailure::BadResponse: return "bad response";
    case TransportFailure::TooLarge: return "answer too large";
    case TransportFailure::Cancelled: return "cancelled";
    case TransportFailure::Insecure: return "refused address";
    case TransportFailure::ConnectionError: return "connection error";
    case TransportFailure::Other: return "other";
    }
    return "other";
}

// A failure's description for the log: Qt's own texts quote the address, query and all.
QString logDescription(QString description, const QUrl &url)
{
    if (!url.hasQuery())
        return description;
    const QString masked = LogMask::url(url);
    const QString forms[] = {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()};
    for (const QString &form : forms)
        description.replace(form, masked);
    return description;
}

void logHeaders(const Headers &headers)
{
    for (const auto &[name, value] : headers) {
        const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        qCDebug(lcHttp).noquote() << "    " << QString::fromLatin1(name) << ": "
                                  << (secret ? QString::fromLatin1(LogMask::kMask) : QString::fromUtf8(value));
    }
}

// A request body that can be read only once. Qt 6.4 sends a request again by itself when the
// server closes the connection before answering, a POST included; for a write that could record
// an order line or a payment twice. Qt can only resend what it can rewind: with this body it fails
// the request (ContentReSendError) instead, and the write has gone out once.
class OneShotBody : public QIODevice
{
public:
    OneShotBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        std::memcpy(out, m_data.constData() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace

bool isBearerToken(const QString &token)
{
    qsizetype end = token.size();
    while (end > 0 && token.at(end - 1) == QLatin1Char('='))
        --end;
    if (end == 0)
        return false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = token.at(i).unicode();
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                             || c == u'-' || c == u'.' || c == u'_' || c == u'~' || c == u'+' || c == u'/';
        if (!allowed)
            return false;
    }
    return true;
}

TransportError::TransportError(TransportFailure kind, QUrl url, QString description, std::optional<int> status,
                               QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers)
    : m_kind(kind)
    , m_url(std::move(url))
    , m_description(std::move(description))
    , m_status(status)
    , m_body(std::move(body))
    , m_headers(std::move(headers))
    , m_what(QStringLiteral("%1: %2 (%3)")
                 .arg(QString::fromLatin1(failureName(kind)), m_description, m_url.toDisplayString())
                 .toUtf8())
{
}

void TransportCancel::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

// One transfer as asked for (a redirect makes a new Call).
struct ApiTransport::Call
{
    QByteArray method;
    QUrl url;
    std::optional<JsonBody> body;
    QIODevice *sink = nullptr;
    Progress progress;
    QPointer<TransportCancel> cancel;
    std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt;
    // Whether the answer deadline runs to the answer's end; for a download it stops once a 2xx
    // body begins to stream into the sink.
    bool bounded = true;
    // When the answer deadline runs out, in the clock's monotonicMs; set by _run.
    std::optional<qint64> deadlineMs = std::nullopt;
};

namespace {

// What one request/answer exchange ended with.
struct Exchange
{
    std::optional<int> status;
    QByteArray body;
    Headers headers;
    std::optional<TransportFailure> failure;
    QString description;
};

} // namespace

ApiTransport::ApiTransport(ApiTransportSettings settings, SessionStore *session, Clock *clock,
                           QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_base(m_settings.baseUrl)
    , m_session(session)
    , m_clock(clock)
    , m_network(network ? network : new QNetworkAccessManager(this))
{
}

QUrl ApiTransport::urlFor(const QString &path, const ApiQuery &query) const
{
    // As text: QUrl::resolved would drop a path that the base address has.
    QString text = m_settings.baseUrl;
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (!path.startsWith(QLatin1Char('/')))
        text.append(QLatin1Char('/'));
    text.append(path);
    QUrl url(text);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query.encoded()), QUrl::StrictMode);
    return url;
}

bool ApiTransport::sendsTokenTo(const QUrl &url) const
{
    auto defaultPort = [](const QUrl &u) {
        const QString scheme = u.scheme().toLower();
        return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    };
    return m_base.isValid() && url.isValid() && url.scheme().compare(m_base.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(m_base.host(), Qt::CaseInsensitive) == 0
           && url.port(defaultPort(url)) == m_base.port(defaultPort(m_base));
}

QCoro::Task<TransportResponse> ApiTransport::send(QByteArray method, QUrl url, std::optional<JsonBody> body,
                                                  QPointer<TransportCancel> cancel)
{
    // Named, not a temporary inside the co_await: g++ 12 mishandles such temporaries.
    Call call{std::move(method), std::move(url), std::move(body), nullptr, {}, cancel};
    TransportResponse answer = co_await _run(std::move(call));
    co_return answer;
}

QCoro::Task<TransportResponse> ApiTransport::get(QUrl url, QPointer<TransportCancel> cancel,
                                                 std::optional<std::chrono::milliseconds> receiveTimeout)
{
    Call call{QByteArrayLiteral("GET"), std::move(url), std::nullopt, nullptr, {}, cancel, receiveTimeout};
    TransportResponse answer = co_await _run(std::move(call));
    co_return answer;
}

QCoro::Task<TransportResponse> ApiTransport::download(QUrl url, QIODevice *sink, Progress progress,
                                                      QPointer<TransportCancel> cancel)
{
    Call call{QByteArrayLiteral("GET"), std::move(url), std::nullopt, sink, std::move(progress), cancel};
    call.bounded = false;
    TransportResponse answer = co_await _run(std::move(call));
    co_return answer;
}

QCoro::Task<TransportResponse> ApiTransport::_run(Call call)
{
    call.deadlineMs = m_clock->monotonicMs() + m_settings.answerDeadline.count();
    if (!AppConfig::isSafeAddress(call.url))
        throw TransportError(TransportFailure::Insecure, call.url,
                             QStringLiteral("refused: plain http to another machine, or not a web address"));
    for (int hop = 0;; ++hop) {
        TransportResponse answer = co_await _once(call);
        if (!isRedirect(answer.status))
            co_return answer;
        const QByteArray location = headerValue(answer.headers, "Location");
        if (location.isEmpty())
            throw TransportError(TransportFailure::BadResponse, call.url, QStringLiteral("redirect without Location"),
                                 answer.status, answer.body, answer.headers);
        if (hop >= kMaxRedirects)
            throw TransportError(TransportFailure::Other, call.url, QStringLiteral("too many redirects"),
                                 answer.status);
        const QUrl next = call.url.resolved(QUrl::fromEncoded(location));
        // A hop keeps to the rules of the first request (https, or http to this machine) and never
        // goes down from https to http: a "file:" or "data:" address would come back as an answer.
        const bool downgrade = call.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                               && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
        if (downgrade || !AppConfig::isSafeAddress(next))
            throw TransportError(
                TransportFailure::Other, call.url,
                QStringLiteral("refused redirect from %1 to %2")
                    .arg(call.url.scheme(), next.scheme().isEmpty() ? QStringLiteral("?") : next.scheme()),
                answer.status);
        // 303, and 301/302 after a POST, continue as a GET without body (as browsers do).
        if (answer.status == 303 || ((answer.status == 301 || answer.status == 302) && call.method == "POST")) {
            call.method = QByteArrayLiteral("GET");
            call.body.reset();
        }
        call.url = next;
    }
}

QCoro::Task<TransportResponse> ApiTransport::_once(Call call)
{
    const bool log = m_settings.logRequests;
    if (call.cancel && call.cancel->isCancelled())
        throw TransportError(TransportFailure::Cancelled, call.url, QStringLiteral("cancelled before sending"));
    const auto answerDeadline = m_settings.answerDeadline;
    const std::optional<qint64> deadlineLeft =
        call.deadlineMs ? std::optional<qint64>(*call.deadlineMs - m_clock->monotonicMs()) : std::nullopt;
    if (deadlineLeft && *deadlineLeft <= 0)
        throw TransportError(TransportFailure::ReceiveTimeout, call.url,
                             QStringLiteral("no complete answer within %1 ms").arg(answerDeadline.count()));

    QNetworkRequest request(call.url);
    // Redirects are followed in _run, so the bearer rule applies to every hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    if (m_session && sendsTokenTo(call.url)) {
        const std::optional<QString> &token = m_session->token();
        if (token && isBearerToken(*token))
            request.setRawHeader("Authorization", "Bearer " + token->toLatin1());
    }
    const QByteArray bodyBytes = call.body ? call.body->toJson() : QByteArray();

    if (log) {
        qCDebug(lcHttp).noquote() << "-->" << QString::fromLatin1(call.method) << LogMask::url(call.url);
        qCDebug(lcHttp).noquote() << "    connect time-out" << m_settings.connectTimeout.count()
                                  << "ms, receive time-out"
                                  << call.receiveTimeout.value_or(m_settings.receiveTimeout).count() << "ms";
        if (deadlineLeft)
            qCDebug(lcHttp).noquote() << "    answer deadline in" << *deadlineLeft << "ms";
        Headers headers;
        for (const QByteArray &name : request.rawHeaderList())
            headers.append({name, request.rawHeader(name)});
        logHeaders(headers);
        if (call.body)
            qCDebug(lcHttp).noquote() << "    body:" << QString::fromUtf8(call.body->toLogJson());
    }

    QNetworkReply *reply = nullptr;
    if (call.method == "GET") {
        reply = m_network->get(request);
    } else if (!bodyBytes.isEmpty()) {
        // Writes go out once (see OneShotBody), with an explicit length so Qt does not chunk.
        request.setHeader(QNetworkRequest::ContentLengthHeader, bodyBytes.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *upload = new OneShotBody(bodyBytes, nullptr);
        reply = m_network->sendCustomRequest(request, call.method, upload);
        upload->setParent(reply);
    } else {
        // No body to make one-shot (and Qt reports no requestSent with an empty device): a new
        // connection after the request went out is Qt's resend, stopped below.
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply = m_network->sendCustomRequest(request, call.method);
    }
    const bool guardResend = call.method != "GET" && bodyBytes.isEmpty();

    // Shared with the signal handlers, which may run while this frame waits.
    struct Watch
    {
        std::optional<TransportFailure> forced;
        QString forcedWhy;
        std::optional<bool> toSink;
        QByteArray buffer;
        bool sent = false;
    };
    auto watch = std::make_shared<Watch>();
    ClockTimer *connectTimer = m_clock->createTimer(reply);
    ClockTimer *receiveTimer = m_clock->createTimer(reply);
    // Runs from the start of the request, not from the last data: a trickle does not hold it off.
    ClockTimer *deadlineTimer = m_clock->createTimer(reply);
    const auto connectTimeout = m_settings.connectTimeout;
    const auto receiveTimeout = call.receiveTimeout.value_or(m_settings.receiveTimeout);
    const qint64 maxAnswerBytes = m_settings.maxAnswerBytes;
    const qint64 maxErrorBytes = m_settings.maxErrorBytes;

    // Our own time-outs and cancels abort the reply; QNetworkReply reports all of them as
    // OperationCanceledError, so the reason is kept here. The abort is queued so that it never
    // runs inside the timer's or the cancel's own call.
    auto stop = [reply, watch](TransportFailure why, QString text) {
        if (watch->forced)
            return;
        watch->forced = why;
        watch->forcedWhy = std::move(text);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    auto dataArrived = [connectTimer, receiveTimer, receiveTimeout] {
        connectTimer->stop();
        receiveTimer->start(receiveTimeout);
    };
    // Only a 2xx answer's body goes to the sink; decided once the status is known. From then on a
    // download is timed by its data alone.
    auto streaming = [reply, watch, sink = call.sink, deadlineTimer] {
        if (!watch->toSink) {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid())
                return false;
            watch->toSink = sink && isSuccess(status.toInt());
            if (*watch->toSink)
                deadlineTimer->stop();
        }
        return *watch->toSink;
    };
    // A body kept in memory may not grow past its cap: an answer that does not end, or one far
    // larger than any the desk reads, ends the attempt instead of filling the memory.
    auto overCap = [reply, watch, stop, maxAnswerBytes, maxErrorBytes](qint64 size) {
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool success = statusValue.isValid() && isSuccess(statusValue.toInt());
        const qint64 cap = success ? maxAnswerBytes : maxErrorBytes;
        if (size <= cap)
            return false;
        watch->buffer.clear();
        if (success)
            stop(TransportFailure::TooLarge, QStringLiteral("answer body past %1 bytes").arg(cap));
        else
            stop(TransportFailure::BadResponse, QStringLiteral("HTTP status %1, its body past %2 bytes")
                                                    .arg(statusValue.isValid() ? statusValue.toInt() : 0)
                                                    .arg(cap));
        return true;
    };
    auto drain = [reply, watch, sink = call.sink, stop, streaming, overCap] {
        streaming();
        if (!watch->toSink)
            watch->toSink = false;
        if (watch->forced) {
            // Stopped (a cap, a time-out, a cancel): what still comes is not kept.
            if (reply->isOpen())
                reply->skip(reply->bytesAvailable());
            return;
        }
        const QByteArray chunk = reply->isOpen() ? reply->readAll() : QByteArray();
        if (chunk.isEmpty())
            return;
        if (!*watch->toSink) {
            if (!overCap(watch->buffer.size() + chunk.size()))
                watch->buffer.append(chunk);
        } else if (sink->write(chunk) != chunk.size()) {
            stop(TransportFailure::Other, QStringLiteral("could not write the download: %1").arg(sink->errorString()));
        }
    };
    // An announced length past the cap is refused before its body is read.
    auto announced = [reply, streaming, overCap] {
        if (streaming())
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            overCap(length.toLongLong());
    };

    QObject::connect(connectTimer, &ClockTimer::timeout, reply, [stop, connectTimeout] {
        stop(TransportFailure::ConnectTimeout,
             QStringLiteral("no connection within %1 ms").arg(connectTimeout.count()));
    });
    QObject::connect(receiveTimer, &ClockTimer::timeout, reply, [stop, receiveTimeout] {
        stop(TransportFailure::ReceiveTimeout, QStringLiteral("no data for %1 ms").arg(receiveTimeout.count()));
    });
    QObject::connect(deadlineTimer, &ClockTimer::timeout, reply, [stop, answerDeadline] {
        stop(TransportFailure::ReceiveTimeout,
             QStringLiteral("no complete answer within %1 ms").arg(answerDeadline.count()));
    });
    if (call.cancel) {
        QObject::connect(call.cancel.data(), &TransportCancel::cancelled, reply,
                         [stop] { stop(TransportFailure::Cancelled, QStringLiteral("cancelled")); });
    }
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, connectTimer,
                     [connectTimer, connectTimeout] { connectTimer->start(connectTimeout); });
    QObject::connect(reply, &QNetworkReply::requestSent, receiveTimer, [watch, dataArrived, reply, guardResend] {
        if (guardResend && watch->sent) {
            // Qt sends the write again on a fresh connection: abort before it leaves the
            // socket's buffer.
            watch->forced = TransportFailure::ConnectionError;
            watch->forcedWhy = QStringLiteral("connection closed before the answer");
            reply->abort();
            return;
        }
        watch->sent = true;
        dataArrived();
    });
    // With a body device Qt 6.4 may not report requestSent for an empty body; the upload's end
    // says the same.
    QObject::connect(reply, &QNetworkReply::uploadProgress, receiveTimer,
                     [dataArrived, connectTimer](qint64 sent, qint64 total) {
                         if (connectTimer->isActive() && total >= 0 && sent >= total)
                             dataArrived();
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, receiveTimer, [dataArrived, announced] {
        dataArrived();
        announced();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, receiveTimer, [dataArrived, drain] {
        dataArrived();
        drain();
    });
    if (call.sink && call.progress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [streaming, progress = call.progress](qint64 received, qint64 total) {
                             if (streaming())
                                 progress(received, total);
                         });
    }
    connectTimer->start(connectTimeout);
    if (deadlineLeft)
        deadlineTimer->start(std::chrono::milliseconds(*deadlineLeft));

    co_await reply;

    drain();
    connectTimer->stop();
    receiveTimer->stop();
    deadlineTimer->stop();
    reply->deleteLater();

    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status = statusValue.isValid() ? std::optional<int>(statusValue.toInt()) : std::nullopt;
    Headers headers;
    for (const auto &pair : reply->rawHeaderPairs())
        headers.append({pair.first, pair.second});
    const QNetworkReply::NetworkError error = reply->error();

    Exchange exchange{status, watch->buffer, headers, std::nullopt, {}};
    if (watch->forced
        && (error == QNetworkReply::OperationCanceledError || *watch->forced == TransportFailure::TooLarge
            || *watch->forced == TransportFailure::BadResponse)) {
        exchange.failure = watch->forced;
        exchange.description = watch->forcedWhy;
    } else if (status && !isSuccess(*status) && !isRedirect(*status)) {
        exchange.failure = TransportFailure::BadResponse;
        exchange.description = QStringLiteral("HTTP status %1").arg(*status);
    } else if (error != QNetworkReply::NoError) {
        exchange.failure = failureOf(error);
        exchange.description = reply->errorString();
    } else if (watch->forced) {
        // The sink refused data, but the transfer ended before the abort.
        exchange.failure = watch->forced;
        exchange.description = watch->forcedWhy;
    } else if (!status) {
        exchange.failure = TransportFailure::Other;
        exchange.description = QStringLiteral("answer without HTTP status");
    }

    if (log) {
        if (exchange.failure)
            qCDebug(lcHttp).noquote() << "<-x" << LogMask::url(call.url) << failureName(*exchange.failure)
                                      << logDescription(exchange.description, call.url);
        if (status) {
            qCDebug(lcHttp).noquote() << "<--" << *status
                                      << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()
                                      << LogMask::url(call.url);
            logHeaders(headers);
        }
    }

    if (exchange.failure)
        throw TransportError(*exchange.failure, call.url, exchange.description, exchange.status, exchange.body,
                             exchange.headers);
    co_return TransportResponse{call.url, *status, exchange.body, exchange.headers};
}
