#pragma once

// canteen-devserver as a child process on a free port, for end-to-end tests:
//
//   DevServerProcess server;             // CANTEEN_DEVSERVER with CANTEEN_DEVSERVER_SEED
//   QVERIFY2(server.start(), qPrintable(server.error()));
//   ApiClient api(ApiTransportSettings{server.baseUrl()}, ...);

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class DevServerProcess
{
public:
    DevServerProcess() = default;
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // Starts the server and waits for its "listening on" line.
    bool start(int timeoutMs = 10000);
    QString baseUrl() const { return m_baseUrl; }
    QString error() const { return m_error; }

    // The latest line of the server's log that contains the text; empty when none came.
    QString lastLogLine(const QString &containing);

    // The seed data file the server was started with.
    QJsonObject seed() const;

private:
    QProcess m_process;
    QString m_baseUrl;
    QString m_error;
    QStringList m_log;
};
