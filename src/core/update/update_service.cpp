/*
 * Takes an app update from the version check to the installer. checkUpdate() asks the back-end and
 * yields an offer, shouldSkipPrompt() decides whether it is shown now, downloadAndVerify() fetches
 * the package and checks size and digests, and installApk() hands the returned path to the host or
 * the desktop opener. The package is written under a .part name and renamed only once verified. A
 * download and cancelDownload() share the token in m_cancel; problems meant for the cashier leave
 * as UpdateException, while a cancel leaves as TransportError.
 */
#include "core/update/update_service.h"

#include "core/api/api_transport.h"
#include "core/async/guard.h"
#include "core/config/app_config.h"
#include "core/platform/clock.h"
#include "core/platform/host_channel.h"
#include "core/storage/session_store.h"
#include "core/update/package_opener.h"
#include "core/update/update_exception.h"
#include "core/utils/number_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcUpdateService, "canteen.update")

namespace {

// Also spelled out in the pattern of _cleanStaleApks(); the two must change together, or old
// packages are no longer found.
const QString kPackagePrefix = QStringLiteral("vantok-canteen-");
const QString kInstallerFailure = QStringLiteral("无法调起安装器：");
const QString kPartSuffix = QStringLiteral(".part");
const QString kDownloadFailed = QStringLiteral("下载失败，请稍后重试");
constexpr qint64 kDigestChunk = 1 << 20;
constexpr qint64 kPromptPauseMs = 24LL * 60 * 60 * 1000;

// A problem with the package file itself (not the transfer).
class PackageFileError : public std::runtime_error
{
public:
    explicit PackageFileError(const QString &why)
        : std::runtime_error(why.toStdString())
    {
    }
};

// The package file of a download, which refuses to grow past the announced size, or past the cap
// when the offer announced none: the transport then stops the transfer.
class PackageSink : public QFile
{
public:
    // An announced size becomes the exact limit; otherwise the cap applies, and a cap of 0 or less
    // means no limit at all.
    PackageSink(const QString &path, qint64 announcedSize, qint64 cap)
        : QFile(path)
        , m_announced(announcedSize > 0)
        , m_limit(announcedSize > 0 ? announcedSize : cap)
    {
    }
    UpdateService::Overrun overrun() const { return m_overrun; }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        // The whole block is refused before it is written: with a limit of 1000 and 900 bytes
        // written, a block of 100 fits exactly, while one of 101 fails and leaves the count at
        // 900.
        if (m_limit > 0 && m_written + length > m_limit) {
            m_overrun = m_announced ? UpdateService::Overrun::AnnouncedSize : UpdateService::Overrun::Cap;
            setErrorString(m_announced
                               ? QStringLiteral("the package is larger than the announced %1 bytes").arg(m_limit)
                               : QStringLiteral("the package announced no size and passed %1 bytes").arg(m_limit));
            return -1;
        }
        const qint64 written = QFile::writeData(data, length);
        if (written > 0)
            m_written += written;
        return written;
    }

private:
    bool m_announced;
    qint64 m_limit;
    qint64 m_written = 0;
    UpdateService::Overrun m_overrun = UpdateService::Overrun::None;
};

QString downloadFailureText(TransportFailure kind)
{
    switch (kind) {
    case TransportFailure::ConnectTimeout:
    case TransportFailure::ReceiveTimeout: return QStringLiteral("下载超时，请检查网络后重试");
    case TransportFailure::ConnectionError: return QStringLiteral("网络不可用，请检查网络后重试");
    default: return kDownloadFailed;
    }
}

// What the cashier is told of one attempt's download that failed (the transfer, or the package
// file), or none once it is done. The cashier's cancel (and no overrun) removes the unfinished
// file and is raised.
QCoro::Task<std::optional<QString>> downloadFailure(QCoro::Task<> download, QString partPath,
                                                    const UpdateService::Overrun *overrun)
{
    try {
        co_await std::move(download);
    } catch (const TransportError &error) {
        // An overrun may also surface as a cancelled transfer. It then becomes an ordinary failure
        // text, and downloadAndVerify() looks at the overrun flag before that text.
        if (error.kind() == TransportFailure::Cancelled && *overrun == UpdateService::Overrun::None) {
            QFile::remove(partPath);
            throw;
        }
        co_return downloadFailureText(error.kind());
    } catch (const PackageFileError &error) {
        co_return QStringLiteral("下载失败：") + QString::fromStdString(error.what());
    }
    co_return std::nullopt;
}

} // namespace

qint64 InstalledVersion::code() const
{
    // A build number carries no sign.
    const QString digits = buildNumber.trimmed();
    // "25" gives 25, while "+25", "-25" and text that does not parse give 0, the value for an
    // unknown build.
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        return 0;
    return parseWholeNumber(digits).value_or(0);
}

InstalledVersion InstalledVersion::fromBuild()
{
    return InstalledVersion{AppConfig::versionName(), QString::number(AppConfig::buildNumber())};
}

UpdateService::UpdateService(ApiTransport *transport, SessionStore *session, Clock *clock, HostChannel *installer,
                             PackageOpener *opener, UpdateServiceOptions options, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_session(session)
    , m_clock(clock)
    , m_installer(installer)
    , m_opener(opener)
    , m_options(std::move(options))
{
    if (m_options.packageDir.isEmpty())
        m_options.packageDir = defaultPackageDir();
    if (!m_options.readVersion)
        m_options.readVersion = &InstalledVersion::fromBuild;
    if (!m_options.freeSpace)
        m_options.freeSpace = [](const QString &dir) { return QStorageInfo(dir).bytesAvailable(); };
}

UpdateService::~UpdateService() = default;

QString UpdateService::defaultPackageDir()
{
    // The user's own cache, not a shared folder such as /tmp, where another user of the machine
    // could make the folder first.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/updates");
}

QString UpdateService::packageFileName(const UpdateInfo &info)
{
    // The version name comes from the back-end, so a path separator in it must not reach the file
    // name. "1.2.0 beta/3" with code 25 becomes the prefix followed by "1.2.0_beta_3-25.apk".
    QString name = info.versionName;
    for (QChar &c : name) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                             || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                             || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.')
                             || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!allowed)
            c = QLatin1Char('_');
    }
    return kPackagePrefix + name + QLatin1Char('-') + QString::number(info.versionCode) + QStringLiteral(".apk");
}

QString UpdateService::packagePath(const UpdateInfo &info) const
{
    return m_options.packageDir + QLatin1Char('/') + packageFileName(info);
}

const InstalledVersion &UpdateService::versionInfo()
{
    // Read once and kept, so the check and the label speak of the same version for the life of the
    // service.
    if (!m_version)
        m_version = m_options.readVersion();
    return *m_version;
}

QString UpdateService::currentVersionLabel()
{
    const InstalledVersion &version = versionInfo();
    return versionLabel(version.name, version.code());
}

QCoro::Task<UpdateCheckResult> UpdateService::checkUpdate()
{
    const InstalledVersion version = versionInfo();
    UpdateCheckResult result;
    result.currentName = version.name;
    result.currentCode = version.code();
    // Assumed failed until the answer parses as a JSON object, so each early return below reports
    // a failure rather than "nothing newer".
    result.failed = true;

    const ApiQuery query{{QStringLiteral("client_type"), "canteen"},
                         {QStringLiteral("platform"), "ios"},
                         {QStringLiteral("version_code"), result.currentCode},
                         {QStringLiteral("version_name"), result.currentName},
                         {QStringLiteral("channel"), "official"}};
    if (!m_transport)
        co_return result;
    TransportResponse answer;
    try {
        answer = co_await m_transport->get(m_transport->urlFor(QStringLiteral("/api/app/version"), query), nullptr,
                                           kCheckReceiveTimeout);
    } catch (const TransportError &) {
        co_return result;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return result;
    result.failed = false;
    result.info = parseUpdateResponse(document.object(), result.currentCode, result.currentName);
    co_return result;
}

QCoro::Task<bool> UpdateService::shouldSkipPrompt(UpdateInfo info)
{
    if (info.force)
        co_return false;
    // Local guarded pointers, because the service or what it uses may be deleted during a
    // co_await; after the first one no member is touched.
    QPointer<SessionStore> session = m_session;
    QPointer<Clock> clock = m_clock;
    if (!session || !clock)
        co_return false;
    const std::optional<qint64> ignored = co_await session->ignoredUpdateCode();
    // Only this exact code is held back: ignoring 25 does not silence 26.
    if (ignored && *ignored == info.versionCode)
        co_return true;
    if (!session || !clock)
        co_return false;
    const std::optional<QDateTime> last = co_await session->lastUpdatePromptAt();
    if (!last || !clock)
        co_return false;
    // Ten hours after the last prompt gives 36,000,000 ms, below the pause of 86,400,000, so it is
    // skipped; at exactly 24 hours the prompt is shown again.
    co_return last->msecsTo(clock->now()) < kPromptPauseMs;
}

QCoro::Task<> UpdateService::markPrompted()
{
    if (m_session && m_clock)
        co_await m_session->saveLastUpdatePromptAt(m_clock->now());
}

QCoro::Task<> UpdateService::ignoreVersion(qint64 versionCode)
{
    if (m_session)
        co_await m_session->saveIgnoredUpdateCode(versionCode);
}

void UpdateService::_refuseUnsafe(const UpdateInfo &info, const QUrl &url) const
{
    // Nothing is installed that cannot be checked against the offer.
    if (info.md5.isEmpty() && info.sha256.isEmpty())
        throw UpdateException(QStringLiteral("安装包缺少校验信息，无法安全更新，请联系管理员"));
    // Over https, or over http from the back-end's own address when that is this machine (the
    // local dev back-end): the package and its digests never come over a clear channel from
    // another machine.
    const bool secure = url.isValid() && !url.host().isEmpty()
                        && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool local = AppConfig::isSafeAddress(url) && m_transport && m_transport->sendsTokenTo(url);
    if (!secure && !local)
        throw UpdateException(QStringLiteral("安装包下载地址不安全，已停止更新，请联系管理员"));
    // The announced size is the offer's word only: it is trusted up to the cap, never past it.
    if (info.fileSize > m_options.downloadCap)
        throw UpdateException(QStringLiteral("安装包大小异常，已停止更新，请联系管理员"));
}

void UpdateService::_refuseWithoutRoom(const UpdateInfo &info) const
{
    // Without an announced size there is nothing to compare; PackageSink then limits the transfer
    // by the cap.
    if (info.fileSize <= 0)
        return;
    const qint64 free = m_options.freeSpace(m_options.packageDir);
    // A negative figure means the free space could not be found out, which does not block the
    // download.
    if (free >= 0 && free < info.fileSize)
        throw UpdateException(QStringLiteral("存储空间不足，无法下载更新，请清理空间后重试"));
}

void UpdateService::_preparePackageDir() const
{
    const QString dir = m_options.packageDir;
    // Made for this user alone from the start (0700), not opened up for a moment by the umask.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileInfo where(dir);
    // Missing parents are made first with the usual permissions; only the last folder gets
    // ownerOnly. A symbolic link in its place is not replaced here and fails the check below.
    if (dir.isEmpty() || !QDir().mkpath(where.absolutePath())
        || (!where.exists() && !where.isSymLink() && !QDir().mkdir(dir, ownerOnly)))
        throw UpdateException(QStringLiteral("下载失败：无法创建安装包目录"));
    // Queried afresh, since the earlier QFileInfo may hold the state from before mkdir().
    const QFileInfo info(dir);
    bool ours = info.isDir() && !info.isSymLink();
#ifdef Q_OS_UNIX
    ours = ours && info.ownerId() == ::getuid();
#endif
    if (!ours)
        throw UpdateException(QStringLiteral("下载失败：安装包目录不可用"));
    QFile::setPermissions(dir, ownerOnly);
}

void UpdateService::_cleanStaleApks(const QString &keep) const
{
    // Only the desk's own packages and unfinished downloads; failures are of no consequence.
    static const QRegularExpression ours(QStringLiteral("^vantok-canteen-[0-9A-Za-z._-]*-[0-9]+\\.apk(\\.part)?$"));
    const QDir dir(m_options.packageDir);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // keep is the finished package of the current offer. Its .part file has another path and
        // so is removed, which means a broken-off download starts from zero.
        if (path != keep && ours.match(name).hasMatch())
            QFile::remove(path);
    }
}

// Returns the path of a package that passed _verify(), trying up to kDownloadAttempts times. Each
// round takes the kept file if there is one, else downloads the .part file; a round that fails
// removes its file, so the next starts with a fresh download. A kept file with a wrong digest thus
// costs one attempt and is fetched anew in the second. Cap overruns, cancels and a failed rename
// end the loop at once.
QCoro::Task<QString> UpdateService::downloadAndVerify(UpdateInfo info, Progress onProgress,
                                                      std::function<void()> onVerifying)
{
    const QUrl url(info.downloadUrl, QUrl::StrictMode);
    _refuseUnsafe(info, url);
    _preparePackageDir();
    const QString path = packagePath(info);
    const QString partPath = path + kPartSuffix;
    _cleanStaleApks(path);
    if (!QFileInfo::exists(path))
        _refuseWithoutRoom(info);

    const Guard run(this);
    if (m_cancel)
        m_cancel->deleteLater();
    QPointer<TransportCancel> cancel = new TransportCancel(this);
    // cancelDownload() reaches the newest call through this member; the local pointer stays usable
    // after the member is cleared.
    m_cancel = cancel;
    // Runs on every exit, exceptions included. The member is cleared only while it still points to
    // this call's token, since a later call may have put its own there.
    auto finished = qScopeGuard([this, run, cancel] {
        if (run.holds() && m_cancel == cancel)
            m_cancel.clear();
        if (cancel)
            cancel->deleteLater();
    });

    for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
        const bool last = attempt == kDownloadAttempts;
        QString candidate = path;
        if (!QFileInfo::exists(path)) {
            candidate = partPath;
            Overrun overrun = Overrun::None;
            QCoro::Task<> download = _download(url, partPath, info.fileSize, cancel, onProgress, &overrun);
            const std::optional<std::optional<QString>> failure =
                co_await run(downloadFailure(std::move(download), partPath, &overrun));
            if (!failure)
                throw UpdateException(kDownloadFailed);
            // Tested before the failure text, because an overrun also arrives as a failed
            // transfer. If this was the last round, the loop ends in the verification message
            // below.
            if (overrun == Overrun::AnnouncedSize) {
                // Not the package that was offered: as a failed verification.
                QFile::remove(partPath);
                continue;
            }
            if (overrun == Overrun::Cap) {
                // An answer without a size that does not end: asking again would only bring the
                // same stream, so the download ends here.
                QFile::remove(partPath);
                qCWarning(lcUpdateService).noquote() << "package download stopped at" << m_options.downloadCap
                                                     << "bytes: the offer announced no size" << url.toDisplayString();
                throw UpdateException(kDownloadFailed);
            }
            if (*failure) {
                QFile::remove(partPath);
                // Earlier failures are retried without a pause and stay silent; only the last
                // one's text is shown.
                if (last)
                    throw UpdateException(**failure);
                continue;
            }
        }

        if (onVerifying)
            onVerifying();
        const bool passed = co_await _verify(candidate, info);
        // _verify() does not look at the token, so a cancel during the check is noticed here. Only
        // the .part file goes; a kept package stays for the next call.
        if (cancel && cancel->isCancelled()) {
            QFile::remove(partPath);
            throw TransportError(TransportFailure::Cancelled, url, QStringLiteral("cancelled"));
        }
        if (!passed) {
            QFile::remove(candidate);
            continue;
        }
        // QFile::rename() does not overwrite, so the target is removed first. Renaming after the
        // check keeps an unverified download from bearing the final name.
        if (candidate == partPath) {
            QFile::remove(path);
            if (!QFile::rename(partPath, path)) {
                QFile::remove(partPath);
                throw UpdateException(QStringLiteral("下载失败：无法保存安装包"));
            }
        }
        co_return path;
    }
    throw UpdateException(QStringLiteral("安装包校验失败，请稍后重试"));
}

QCoro::Task<> UpdateService::_download(QUrl url, QString partPath, qint64 announcedSize,
                                       QPointer<TransportCancel> cancel, Progress onProgress, Overrun *overrun)
{
    PackageSink sink(partPath, announcedSize, m_options.downloadCap);
    if (!sink.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PackageFileError(sink.errorString());
    if (!m_transport)
        throw PackageFileError(QStringLiteral("no transport"));
    ApiTransport::Progress progress;
    if (onProgress) {
        progress = [onProgress](qint64 received, qint64 total) {
            // An unknown total is not passed on, so the caller can divide by it.
            if (total > 0)
                onProgress(received, total);
        };
    }
    // On failure the overrun flag is saved before rethrowing, as the sink dies with this frame and
    // the caller chooses its reaction by it.
    try {
        co_await m_transport->download(url, &sink, progress, cancel);
    } catch (...) {
        *overrun = sink.overrun();
        sink.close();
        throw;
    }
    *overrun = sink.overrun();
    // QFile buffers writes, so a full disk may show only here; close() alone would not report it.
    if (!sink.flush())
        throw PackageFileError(sink.errorString());
    sink.close();
}

QCoro::Task<bool> UpdateService::_verify(QString path, UpdateInfo info)
{
    QFile file(path);
    if (!file.exists() || file.size() <= 0)
        co_return false;
    if (info.fileSize >= 1 && file.size() != info.fileSize)
        co_return false;
    if (!file.open(QIODevice::ReadOnly))
        co_return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    // In slices, letting the event loop run between them: a large package never freezes the screen.
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kDigestChunk);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            co_return false;
        md5.addData(chunk);
        sha256.addData(chunk);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    // Digests are compared as lower-case hexadecimal text. Each one given must match; one that is
    // missing is passed over, and _refuseUnsafe() has already turned away offers with neither.
    if (!info.md5.isEmpty() && QString::fromLatin1(md5.result().toHex()) != info.md5.toLower())
        co_return false;
    if (!info.sha256.isEmpty() && QString::fromLatin1(sha256.result().toHex()) != info.sha256.toLower())
        co_return false;
    co_return true;
}

void UpdateService::cancelDownload()
{
    if (QPointer<TransportCancel> cancel = m_cancel) {
        // Cleared before cancel(), which may run connected code at once; a second call then finds
        // nothing to do. The token itself is deleted by downloadAndVerify().
        m_cancel.clear();
        cancel->cancel();
    }
}

QCoro::Task<> UpdateService::installApk(QString path)
{
    // No host channel and a channel that reports HostChannelMissing are treated alike: both go on
    // to the desktop opener. A HostChannelError ends the call without that second try.
    bool missing = !m_installer;
    if (m_installer) {
        try {
            QVariantMap argument;
            argument.insert(QString::fromLatin1("path"), path);
            co_await m_installer->invoke(QString::fromLatin1("installApk"), argument);
        } catch (const HostChannelMissing &) {
            missing = true;
        } catch (const HostChannelError &error) {
            throw UpdateException(kInstallerFailure + (error.message().isEmpty() ? error.code() : error.message()));
        }
    }
    if (!missing)
        co_return;
    // Without an opener the failure text is set here, so the call does not end silently as if the
    // installer had started.
    const std::optional<QString> failure =
        m_opener ? m_opener->open(path) : std::optional<QString>(QString::fromUtf8("没有可用的安装程序"));
    if (failure)
        throw UpdateException(kInstallerFailure + *failure);
}
