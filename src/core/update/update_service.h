#pragma once

#include "core/update/update_info.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class ApiTransport;
class Clock;
class HostChannel;
class PackageOpener;
class SessionStore;
class TransportCancel;
class QUrl;

// The installed version as the build states it.
struct InstalledVersion
{
    QString name;
    QString buildNumber; // as text

    // The build number as a version code: 0 unless it is written in digits alone.
    qint64 code() const;

    // AppConfig::versionName() and AppConfig::buildNumber().
    static InstalledVersion fromBuild();
};

// Where the update service keeps its packages and how it learns the installed version.
struct UpdateServiceOptions
{
    // Folder of the downloaded packages; the desk's own, cleaned of its stale packages. Made with
    // mode 0700 and used only while it is a folder of this user's, not a symbolic link.
    // Empty: defaultPackageDir().
    QString packageDir;
    // Read once, on first need; InstalledVersion::fromBuild when not set.
    std::function<InstalledVersion()> readVersion;
    // The most a package may hold. An offer that announces more is refused before anything is
    // fetched; a download stops at the announced size, or at this cap when the offer gave none.
    qint64 downloadCap = 512LL * 1024 * 1024;
    // The free bytes of a folder (negative when unknown); the file system's own figure when not set.
    std::function<qint64(const QString &dir)> freeSpace;
};

// Self-update: asks the back-end for a newer version, keeps the prompt's bookkeeping, downloads the
// offered package into the desk's own package folder, verifies it and hands it to the installer.
//
// It uses the configured transport directly: no offline refusal, no retry and no envelope. A
// package is handed on only when it matches the offer: an offer needs an MD5 or a SHA-256, its
// address must be https (or the back-end's own when that is this machine), and a download that grows past the
// announced size is stopped (one without an announced size, at UpdateServiceOptions'
// downloadCap, which also bounds what an offer may announce). A download starts only when the
// package folder has room for the announced size. It goes to "<file>.part" and gets the
// package's name only once it passed verification.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCheckReceiveTimeout{15'000};
    static constexpr int kDownloadAttempts = 2;

    UpdateService(ApiTransport *transport, SessionStore *session, Clock *clock, HostChannel *installer,
                  PackageOpener *opener, UpdateServiceOptions options = {}, QObject *parent = nullptr);
    ~UpdateService() override;

    // "<the user's cache folder>/updates" (QStandardPaths::CacheLocation); empty when the system
    // names no cache folder, and then nothing is downloaded.
    static QString defaultPackageDir();

    const QString &packageDir() const { return m_options.packageDir; }
    // "vantok-canteen-<name>-<code>.apk": the name keeps only 0-9 A-Z a-z . _ - (others become "_").
    static QString packageFileName(const UpdateInfo &info);
    QString packagePath(const UpdateInfo &info) const;

    const InstalledVersion &versionInfo();
    // The installed name, with "(<build>)" when the build number is at least 1.
    QString currentVersionLabel();

    // GET "/api/app/version". A failure of the request or an answer that is not a JSON object is
    // reported as failed, never raised.
    virtual QCoro::Task<UpdateCheckResult> checkUpdate();

    // Whether the start-up check should stay quiet about this offer: never for a forced one; yes
    // for the ignored version code, and within 24 hours of the last prompt (a prompt time in the
    // future counts as within).
    QCoro::Task<bool> shouldSkipPrompt(UpdateInfo info);
    QCoro::Task<> markPrompted();
    QCoro::Task<> ignoreVersion(qint64 versionCode);

    using Progress = std::function<void(qint64 received, qint64 total)>;
    // The path of the verified package. Fails with UpdateException (texts for the dialog), or with
    // the transport's Cancelled failure when cancelDownload() stopped it. onProgress gets the bytes
    // received and expected (only when the total is known); onVerifying is called before each
    // verification.
    virtual QCoro::Task<QString> downloadAndVerify(UpdateInfo info, Progress onProgress = {},
                                                   std::function<void()> onVerifying = {});
    // Cancels the running download, if any, and forgets it.
    virtual void cancelDownload();

    // Starts the installer on the package: the host's "vantok/installer" channel ("installApk"
    // with {"path": path}), else the system's default handler. Fails with UpdateException.
    virtual QCoro::Task<> installApk(QString path);

    // Why a download was stopped by the package file itself.
    enum class Overrun {
        None,
        AnnouncedSize, // it grew past the offer's size
        Cap, // the offer gave no size and it grew past downloadCap
    };

private:
    void _refuseUnsafe(const UpdateInfo &info, const QUrl &url) const;
    void _refuseWithoutRoom(const UpdateInfo &info) const;
    void _preparePackageDir() const;
    void _cleanStaleApks(const QString &keep) const;
    QCoro::Task<> _download(QUrl url, QString partPath, qint64 announcedSize, QPointer<TransportCancel> cancel,
                            Progress onProgress, Overrun *overrun);
    static QCoro::Task<bool> _verify(QString path, UpdateInfo info);

    QPointer<ApiTransport> m_transport;
    QPointer<SessionStore> m_session;
    QPointer<Clock> m_clock;
    HostChannel *m_installer;
    PackageOpener *m_opener;
    UpdateServiceOptions m_options;
    std::optional<InstalledVersion> m_version;
    QPointer<TransportCancel> m_cancel;
};
