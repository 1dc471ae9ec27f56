#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

// Starts a task from a timer, a signal or QML, where nobody awaits it. QCoro drops an exception of
// an un-awaited task silently; this helper catches whatever the task raises and reports it to
// TaskFailures, so no failure goes unseen and nothing crosses into the event loop or QML.

class TaskFailures : public QObject
{
    Q_OBJECT
public:
    static TaskFailures *instance();

    // Called by launchTask with what failed and the error's text.
    void report(const QString &what, const QString &error);
};

namespace detail {

template<typename T> QCoro::Task<> guardedRun(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        TaskFailures::instance()->report(what, QString::fromUtf8(e.what()));
    } catch (...) {
        TaskFailures::instance()->report(what, QStringLiteral("unknown error"));
    }
}

} // namespace detail

// The task is already running (QCoro tasks start eagerly); it completes on its own.
template<typename T> void launchTask(QCoro::Task<T> &&task, const QString &what = QString())
{
    [[maybe_unused]] auto runner = detail::guardedRun<T>(std::move(task), what);
}
