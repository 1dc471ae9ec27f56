#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;
class SnackBarService;

// What a tap on a control the account may not use says. A disabled control takes no tap, so the
// view's RefusedTaps takes it instead and hands the control here: when the control is disabled
// and its description (`spec`) carries a `refusal` (a pane button without its right:
// gatedButton), that refusal shows in the snack bar, once: a tap while it still shows says
// nothing again. A control disabled for any other reason (the workbench busy, nothing to pay)
// stays silent.
class RefusedTap : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit RefusedTap(SnackBarService *snackBar, QObject *parent = nullptr);

    // The window's, on SnackBarService::instance(); lives for the run.
    static RefusedTap *instance();
    static RefusedTap *create(QQmlEngine *, QJSEngine *);

    // A tap on control: true when it said the control's refusal (or that refusal shows already).
    Q_INVOKABLE bool tap(QQuickItem *control);
    // The refusal in the snack bar unless it shows there already. Empty says nothing.
    bool say(const QString &refusal);

    // The disabled control under scenePoint below root: the outermost disabled item there that
    // carries a description, or none.
    Q_INVOKABLE QQuickItem *disabledControlAt(QQuickItem *root, QPointF scenePoint) const;

private:
    QPointer<SnackBarService> m_snackBar;
};
