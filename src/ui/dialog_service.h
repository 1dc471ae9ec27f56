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
// any other way. The showXxx functions of the screens make the dialog's view-model and open it with
// openSheet<Result>(model), which opens the type the model's class declares with CANTEEN_SHEET
// (ui/sheet_type.h) and reads the answer as Result.
//
// A dialog is a QML type whose root is a Popup (Dialog, Drawer, SheetFrame) with a property
// `request` (DialogRequest) and, for a sheet, `model`: it calls request.finish(value) for a choice;
// the service then closes it. Closing it otherwise completes with none. It is destroyed once
// closed. A type is named with its module, "CanteenDesk.Kitchen/KdsSheet"; a bare name
// ("PaySheet") is a type of CanteenDesk. A view-model passed as `model` without a parent of its own
// goes with the dialog: it is deleted with the popup once closed (with the request under a script).
//
// Tests install a DialogScript: requests then go to the script, which answers with scripted
// values by the type as it was opened, and no window is needed.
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

    // Opens the type with the view-model as its `model` (and any further initial properties) and
    // reads the answer as Result: none when the dialog was dismissed or answered with a value that
    // does not convert to a Result.
    template<typename Result>
    QCoro::Task<std::optional<Result>> openSheet(QString type, QObject *model, QVariantMap properties = {});
    // The same with the type the model's class declares (CANTEEN_SHEET, ui/sheet_type.h): what the
    // showXxx functions call. The form above stays for a model that serves two types.
    template<typename Result, typename Model>
    requires requires { Model::kSheetType; }
    QCoro::Task<std::optional<Result>> openSheet(Model *model, QVariantMap properties = {})
    {
        return openSheet<Result>(QString(Model::kSheetType), model, std::move(properties));
    }

    // The module and the type name of a dialog type ("CanteenDesk.Kitchen/KdsSheet" gives
    // "CanteenDesk.Kitchen" and "KdsSheet"; "PaySheet" gives "CanteenDesk" and "PaySheet"); none
    // when either is not a valid QML name.
    struct TypeName
    {
        QString module;
        QString name;
    };
    static std::optional<TypeName> parseType(const QString &type);

    // While a script is installed it answers every request (nullptr restores the window).
    void setScript(DialogScript *script) { m_script = script; }

    // Dialogs currently open, latest last.
    QList<DialogRequest *> openRequests() const;
    // A dialog or sheet is open (under a script: a request is still unanswered).
    bool anyOpen() const;
    // Completes once no dialog or sheet is open: what may wait for the cashier to finish (an
    // update offer) opens after that, not over a sheet in use.
    QCoro::Task<> untilNoneOpen();

signals:
    void opened(DialogRequest *request);
    // A dialog or sheet has completed.
    void closed();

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

template<typename Result>
QCoro::Task<std::optional<Result>> DialogService::openSheet(QString type, QObject *model, QVariantMap properties)
{
    properties.insert(QStringLiteral("model"), QVariant::fromValue(model));
    const std::optional<QVariant> answer = co_await open(type, properties);
    if (!answer)
        co_return std::nullopt;
    // A conversion that fails (a text that is no number for an int) is no answer.
    QVariant value = *answer;
    if (!value.isValid() || value.isNull() || !value.convert(QMetaType::fromType<Result>()))
        co_return std::nullopt;
    co_return value.value<Result>();
}
