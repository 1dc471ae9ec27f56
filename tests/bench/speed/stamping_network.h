#pragma once

// The network access of both programs bench_ui_workbench_speed starts: Qt's own, noting when a
// POST is handed to it, which is when a tap's request leaves the screen's code for the network.

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <time.h>

#include <atomic>

namespace SpeedProbe {

// The monotonic clock in ns, as every process reads it.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// When the last POST was handed to a StampingNetwork (monotonicNs), 0 before any.
inline std::atomic<qint64> lastPostNs{0};

class StampingNetwork : public QNetworkAccessManager
{
protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // The desk sends its writes as custom requests, naming the method itself.
        if (op == PostOperation
            || (op == CustomOperation
                && request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray() == "POST"))
            lastPostNs.store(monotonicNs());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace SpeedProbe
