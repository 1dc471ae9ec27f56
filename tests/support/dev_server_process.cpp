#include "dev_server_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

namespace {
QString seedPath()
{
    return qEnvironmentVariable("CANTEEN_DEVSERVER_SEED");
}
} // namespace

DevServerProcess::~DevServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool DevServerProcess::start(int timeoutMs)
{
    const QString program = qEnvironmentVariable("CANTEEN_DEVSERVER");
    if (program.isEmpty()) {
        m_error = QStringLiteral("CANTEEN_DEVSERVER is not set");
        return false;
    }
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
    if (!seedPath().isEmpty())
        arguments << QStringLiteral("--seed") << seedPath();
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("no listening line: ") + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (!line.startsWith(prefix)) {
        m_error = QStringLiteral("unexpected first line: ") + line;
        return false;
    }
    m_baseUrl = line.mid(prefix.size());
    // The request log is not read: drain it so the server never blocks on a full pipe.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { m_process.readAllStandardOutput(); });
    return true;
}

QJsonObject DevServerProcess::seed() const
{
    QFile file(seedPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
