/*
 * Runs each storage call as one QtKeychain job. read(), write() and remove() take the same path:
 * requireSessionBus() throws first where no bus is found, makeJob() builds a job with the common
 * settings, run() starts it and suspends until it has finished, and the job's error then decides
 * between a result and a SecureStoreError. The job belongs to the calling coroutine throughout, so
 * its error and text can still be read after it has finished.
 */
#include "core/platform/keychain_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct JobDeleter
{
    // Leaves the deletion to the event loop, so a job is not destroyed while its own code is still
    // on the stack.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template<typename J> using JobPtr = std::unique_ptr<J, JobDeleter>;

template<typename J> JobPtr<J> makeJob(const QString &service, const QString &key)
{
    JobPtr<J> job(new J(service));
    // A job deletes itself after finishing by default, which would clash with the ownership of
    // JobPtr and with reading error() afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and completes when it has finished (QCoro resumes through a queued connection,
// after the job's own finished() emission has returned).
QCoro::Task<> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

SecureStoreError failure(const char *operation, const QString &key, const QKeychain::Job &job)
{
    // The key names what failed; the value never appears in the message.
    return SecureStoreError(QStringLiteral("keychain %1 of \"%2\" failed (error %3): %4")
                                .arg(QLatin1String(operation), key)
                                .arg(int(job.error()))
                                .arg(job.errorString())
                                .toStdString());
}

} // namespace

bool KeychainSecureStore::sessionBusReachable()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // The tests look only at the environment and the file system: true means that a bus may be
    // there, not that it answers.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // Without an address, the usual place of the bus socket is tried, such as /run/user/1000/bus.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return true;
    // Without an address D-Bus can still start a bus for the X display, through dbus-launch.
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           && !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
#else
    return true;
#endif
}

namespace {

void requireSessionBus(const char *operation, const QString &key)
{
    if (!KeychainSecureStore::sessionBusReachable())
        throw SecureStoreError(QStringLiteral("keychain %1 of \"%2\" failed: no session bus to reach a keychain on")
                                   .arg(QLatin1String(operation), key)
                                   .toStdString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Thrown inside the coroutine, so the caller meets it on awaiting the task, like a failure of
    // the job.
    requireSessionBus("read", key);
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError: co_return job->textData();
    case QKeychain::EntryNotFound: co_return std::nullopt;
    default: throw failure("read", key, *job);
    }
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    requireSessionBus("write", key);
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure("write", key, *job);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    requireSessionBus("delete", key);
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure("delete", key, *job);
}
