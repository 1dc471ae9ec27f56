/*
 * Logs the failures of tasks nobody awaits, through one TaskFailures object created on first use
 * and kept for the process.
 */
#include "core/async/launch.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTasks, "canteen.tasks")

TaskFailures *TaskFailures::instance()
{
    static TaskFailures *failures = new TaskFailures();
    return failures;
}

void TaskFailures::report(const QString &what, const QString &error)
{
    qCCritical(lcTasks).noquote() << "task failed:" << (what.isEmpty() ? QStringLiteral("(unnamed)") : what) << error;
}
