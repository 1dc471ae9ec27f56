/*
 * Opens the ConfirmDialog type through the dialog service with the texts as its properties, and
 * reduces the answer to yes or no.
 */
#include "ui/confirm_dialog.h"

#include "ui/dialog_service.h"

QCoro::Task<bool> showConfirmDialog(const QString &title, const QString &message, ConfirmOptions options)
{
    const QVariantMap properties{{QStringLiteral("title"), title},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("confirmText"), options.confirmText},
                                 {QStringLiteral("cancelText"), options.cancelText},
                                 {QStringLiteral("danger"), options.danger},
                                 {QStringLiteral("detail"), options.detail}};
    const auto answer = co_await DialogService::instance()->open(QStringLiteral("ConfirmDialog"), properties);
    // A dismissed dialog has no value, so presence is tested before the dereference; both cases of
    // no give false.
    co_return answer && answer->toBool();
}
