#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class DialogRequest;
class DialogScript;
class QQmlComponent;
class QQuickItem;
class QQmlEngine;
class QJSEngine;

// Opens every dialog and sheet of the desk over the application window's overlay
// (appNavigatorKey) and completes with the chosen value, or with none when the dialog was closed
// any other way. The showXxx functions of the screens are thin typed wrappers around open().
//
// A dialog is a QML type of the CanteenDesk module whose root is a Popup (Dialog, Drawer,
// SheetFrame) with a property `request` (DialogRequest): it calls request.finish(value) for a
// choice; the service then closes it. Closing it otherwise completes with none. It is destroyed
// once closed. A view-model passed as the property `model` without a parent of its own goes
// with the dialog: it is deleted with the popup once closed (with the request under a script).
//
// Tests install a DialogScript: requests then go to the script, which answers with scripted
// values, and no window is needed.
class DialogService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // No default constructor: QML then takes the process-wide service from create().
    explicit DialogService(QObject *parent);

    static DialogService *instance();
    static DialogService *create(QQmlEngine *, QJSEngine *);

    // Opens the dialog type with the given initial properties. Completes with none at once when
    // there is no anchor (no window yet) or the type cannot be made; the reason goes to the warning
    // log.
    QCoro::Task<std::optional<QVariant>> open(const QString &type, const QVariantMap &properties = {});

    // While a script is installed it answers every request (nullptr restores the window).
    void setScript(DialogScript *script) { m_script = script; }

    // Dialogs currently open, latest last.
    QList<DialogRequest *> openRequests() const;

signals:
    void opened(DialogRequest *request);

private:
    bool _present(DialogRequest *request, QQuickItem *overlay);
    QQmlComponent *_component(const QString &type, QQuickItem *overlay);

    QPointer<DialogScript> m_script;
    QHash<QString, QPointer<QQmlComponent>> m_components;
    QList<QPointer<DialogRequest>> m_open;
};

// Answers the dialog service in tests. A request of a type that has a queued answer completes at
// once with it (answer) or with none (answerNone); any other request stays open until the test
// calls finish() or dismiss() on it (pending()).
class DialogScript : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~DialogScript() override;

    void answer(const QString &type, const QVariant &value);
    void answerNone(const QString &type);

    // Every request received so far, in order (type and properties stay readable).
    const QList<DialogRequest *> &requests() const { return m_requests; }
    QStringList requestedTypes() const;
    // The oldest request that is still open, or null.
    DialogRequest *pending() const;

signals:
    void requested(DialogRequest *request);

private:
    friend class DialogService;
    void _take(DialogRequest *request);

    QHash<QString, QList<std::optional<QVariant>>> m_answers;
    QList<DialogRequest *> m_requests;
};
