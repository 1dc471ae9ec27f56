#pragma once

#include "core/update/update_info.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QJSEngine;
class QQmlEngine;
class Registry;

// Outcome of a check the cashier asked for.
enum class UpdateCheckFeedback {
    UpToDate,
    Failed,
    Prompted
};

// When to offer an update, and the update dialog over whatever page shows. The start-up check is
// silent: it says nothing on failure and respects "忽略此版本" and a 24-hour pause (a forced offer
// shows at every start). A manual check always says how it ended.
class UpdatePrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentVersionLabel READ currentVersionLabel CONSTANT)
public:
    using QObject::QObject;

    static UpdatePrompt *instance();
    static UpdatePrompt *create(QQmlEngine *, QJSEngine *);

    // Check at start-up; opens the dialog only for an offer that is not to be skipped.
    static QCoro::Task<> silentCheck(Registry &registry);
    // Check asked for by the cashier; with an offer it waits until the dialog closes.
    static QCoro::Task<UpdateCheckFeedback> manualCheck(Registry &registry);
    // The dialog over the window; "忽略此版本" stores the offer's version code. Does nothing
    // without a window.
    static QCoro::Task<> show(Registry &registry, UpdateInfo info, QString currentLabel);
    // What a manual check says in the snack bar ("" for none).
    static QString feedbackText(UpdateCheckFeedback feedback, const QString &label);

    QString currentVersionLabel() const;

    // For the pages: the start-up check.
    Q_INVOKABLE void startSilentCheck();
};

// The manual check with its snack bar: label, check, and the feedback text shown (hiding the bar
// showing) for 3 seconds when there is one and the screen is still there.
QCoro::Task<> runManualUpdateCheck(QObject *screen, Registry &registry);
