/*
 * Runs the program named by an environment variable as a child process, learns its address from
 * the first line it prints, and gathers later output lines in a log. Nothing has an address until
 * start() has returned true. After that the output handler and lastLogLine() both move lines from
 * the process's buffer into the same list.
 */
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
    // Asks the child to end and gives it 3 s, then kills it. The last wait lets a killed child
    // finish before QProcess is destroyed.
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
    // The time limit starts afresh here, after the wait for the process to start. One read may
    // bring only part of a line, hence the loop. The wait also fails when the child exits, so a
    // server that dies early is reported before the deadline.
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
    // The log is drained as it comes so the server never blocks on a full pipe; its latest lines
    // are kept for tests that read what the server wrote (a verification code).
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
        while (m_process.canReadLine()) {
            m_log.append(QString::fromUtf8(m_process.readLine()).trimmed());
            if (m_log.size() > 500)
                m_log.removeFirst();
        }
    });
    return true;
}

QString DevServerProcess::lastLogLine(const QString &containing)
{
    // Takes in lines the handler has not seen, such as those that came together with the listening
    // line, before it was connected.
    while (m_process.canReadLine())
        m_log.append(QString::fromUtf8(m_process.readLine()).trimmed());
    for (auto it = m_log.crbegin(); it != m_log.crend(); ++it)
        if (it->contains(containing))
            return *it;
    return QString();
}

QJsonObject DevServerProcess::seed() const
{
    QFile file(seedPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
