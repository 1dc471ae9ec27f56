#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// The one shape of a confirmation: a title, a message, "取消" (or another no) and a filled confirm button, red
// for a dangerous action.
struct ConfirmOptions
{
    QString confirmText = QStringLiteral("确认");
    // The button that answers no.
    QString cancelText = QStringLiteral("取消");
    bool danger = false;
    // A grey line under the message; none when empty.
    QString detail;
};

// True only when the confirm button was chosen; closing the dialog any other way counts as no.
QCoro::Task<bool> showConfirmDialog(const QString &title, const QString &message, ConfirmOptions options = {});
