/*
 * Opens QML popups by type name over the window's overlay and hands their outcome back through a
 * coroutine. open() wraps each call in a DialogRequest, then either gives it to the installed
 * DialogScript or lets _present() build the popup from a cached component and tie popup and
 * request together by signals. Either way the coroutine sleeps until the request completes and
 * reads its result; the closed signal that follows wakes untilNoneOpen(). A model without a parent
 * goes first to the request and, once the popup exists, to the popup.
 */
#include "ui/dialog_service.h"

#include "core/async/guard.h"
#include "ui/dialog_request.h"
#include "ui/navigator_key.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <QCoro/QCoroSignal>

Q_LOGGING_CATEGORY(lcDialogs, "canteen.dialogs")

DialogService::DialogService(QObject *parent)
    : QObject(parent)
{
}

DialogService *DialogService::instance()
{
    static auto *service = new DialogService(nullptr);
    return service;
}

DialogService *DialogService::create(QQmlEngine *, QJSEngine *)
{
    auto *service = instance();
    QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
    return service;
}

namespace {

// A sheet's view-model handed over without an owner goes with the dialog.
QObject *ownerlessModel(const QVariantMap &properties)
{
    QObject *model = properties.value(QStringLiteral("model")).value<QObject *>();
    return model && !model->parent() ? model : nullptr;
}

} // namespace

QCoro::Task<std::optional<QVariant>> DialogService::open(const QString &type, const QVariantMap &properties)
{
    QObject *model = ownerlessModel(properties);
    if (m_script) {
        QPointer<DialogRequest> request = new DialogRequest(type, properties, m_script);
        if (model)
            model->setParent(request);
        m_script->_take(request);
        // The wait is for a signal, not a task: the guard is asked after it.
        const Guard run(this);
        // _take() may already have answered from its queue; a wait begun after that would have no
        // signal left to wake it.
        if (request && !request->isDone())
            co_await qCoro(request.data(), &DialogRequest::completed);
        std::optional<QVariant> result = request ? request->result() : std::nullopt;
        if (run.holds())
            emit closed();
        co_return result;
    }

    QQuickItem *overlay = appNavigatorKey()->overlay();
    if (!overlay) {
        qCInfo(lcDialogs) << "no window to open" << type << "over";
        co_return std::nullopt;
    }
    QPointer<DialogRequest> request = new DialogRequest(type, properties, this);
    if (model)
        model->setParent(request);
    // Listed and announced only once the popup exists; on failure the request is deleted, together
    // with any model it was just given.
    if (!_present(request, overlay)) {
        delete request.data();
        co_return std::nullopt;
    }
    m_open.append(request);
    emit opened(request);
    co_await qCoro(request.data(), &DialogRequest::completed);
    std::optional<QVariant> result = request ? request->result() : std::nullopt;
    // A request destroyed during the wait reads as null here, and removing null still clears its
    // entry, since that has become null too.
    m_open.removeAll(request);
    // This runs from inside the request's own completed signal, so the request must not be deleted
    // on the spot.
    if (request)
        request->deleteLater();
    // Sent after the list is updated, because untilNoneOpen() checks the list as soon as it wakes.
    emit closed();
    co_return result;
}

bool DialogService::anyOpen() const
{
    return !openRequests().isEmpty() || (m_script && m_script->pending());
}

QCoro::Task<> DialogService::untilNoneOpen()
{
    const Guard run(this);
    // With two dialogs open the first closed signal is not enough, so the loop asks again. The
    // guard comes first, before members are read.
    while (run.holds() && anyOpen())
        co_await qCoro(this, &DialogService::closed);
}

QList<DialogRequest *> DialogService::openRequests() const
{
    QList<DialogRequest *> list;
    for (const auto &request : m_open)
        if (request && !request->isDone())
            list.append(request);
    return list;
}

namespace {

// The overlay is made by the toolkit, not by QML: its context (and engine) is the window's.
QQmlContext *contextOf(QQuickItem *overlay)
{
    if (QQmlContext *context = qmlContext(overlay))
        return context;
    return overlay->window() ? qmlContext(static_cast<QObject *>(overlay->window())) : nullptr;
}

} // namespace

// The type must start with a capital and the whole text must match: "a.b/Foo" gives "a.b" and
// "Foo", while "foo", "/Foo" and "Foo {}" give none.
std::optional<DialogService::TypeName> DialogService::parseType(const QString &type)
{
    // The names go into a line of QML source, so nothing but names may pass.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)*)/)?([A-Z][A-Za-z0-9_]*)")));
    const QRegularExpressionMatch match = pattern.match(type);
    if (!match.hasMatch())
        return std::nullopt;
    const QString module = match.captured(1);
    return TypeName{module.isEmpty() ? QStringLiteral("CanteenDesk") : module, match.captured(2)};
}

QQmlComponent *DialogService::_component(const QString &type, QQuickItem *overlay)
{
    const std::optional<TypeName> name = parseType(type);
    if (!name) {
        qCWarning(lcDialogs) << "not a dialog type:" << type;
        return nullptr;
    }
    QQmlContext *context = contextOf(overlay);
    QQmlEngine *engine = context ? context->engine() : nullptr;
    if (!engine) {
        qCWarning(lcDialogs) << "no QML engine behind the window for" << type;
        return nullptr;
    }
    // A component belongs to one engine, so the engine's address is part of the key. It is also
    // the engine's child, and the QPointer turns null when the engine goes, so a new engine at
    // that address gets a new component.
    const QString key = type + QLatin1Char('@') + QString::number(quintptr(engine), 16);
    QPointer<QQmlComponent> &cached = m_components[key];
    if (!cached) {
        // By type name, so a dialog can live in any folder of its module.
        cached = new QQmlComponent(engine, engine);
        const QString source = QStringLiteral("import %1\n%2 {}\n").arg(name->module, name->name);
        cached->setData(source.toUtf8(),
                        QUrl(QStringLiteral("qrc:/dialog-service/%1/%2.qml").arg(name->module, name->name)));
    }
    if (cached->isError()) {
        qCWarning(lcDialogs).noquote() << "cannot make dialog" << type << cached->errorString();
        return nullptr;
    }
    return cached;
}

bool DialogService::_present(DialogRequest *request, QQuickItem *overlay)
{
    QQmlComponent *component = _component(request->type(), overlay);
    if (!component)
        return false;
    QVariantMap initial = request->properties();
    initial.insert(QStringLiteral("request"), QVariant::fromValue(request));
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(overlay));
    QObject *popup = component->createWithInitialProperties(initial, contextOf(overlay));
    if (!popup) {
        qCWarning(lcDialogs).noquote() << "cannot make dialog" << request->type() << component->errorString();
        return false;
    }
    // Lifetime is handled here by parent and deleteLater(), so the QML garbage collector must keep
    // off.
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    popup->setParent(overlay);
    // The model outlives the request (deleted as soon as it completes) until the popup has
    // finished closing, so the sheet's bindings never read a deleted model.
    if (QObject *model = request->properties().value(QStringLiteral("model")).value<QObject *>();
        model && model->parent() == request)
        model->setParent(popup);
    QPointer<QObject> guard = popup;
    // A choice closes the dialog; any other closing dismisses the request. Once closed it goes.
    connect(request, &DialogRequest::completed, popup, [guard] {
        if (guard)
            QMetaObject::invokeMethod(guard, "close");
    });
    connect(popup, SIGNAL(closed()), request, SLOT(dismiss()));
    connect(popup, SIGNAL(closed()), popup, SLOT(deleteLater()));
    // Covers a popup destroyed without closing, for instance with its overlay; the wait in open()
    // would otherwise not end.
    connect(popup, &QObject::destroyed, request, &DialogRequest::dismiss);
    // Comes last, so that a popup that closes at once finds its connections in place.
    QMetaObject::invokeMethod(popup, "open");
    return true;
}

void DialogScript::answer(const QString &type, const QVariant &value)
{
    // Answers queue up per type and are used in order. The key is the text as given: "PaySheet"
    // and "CanteenDesk/PaySheet" have separate queues.
    m_answers[type].append(value);
}

void DialogScript::answerNone(const QString &type)
{
    m_answers[type].append(std::nullopt);
}

QStringList DialogScript::requestedTypes() const
{
    QStringList types;
    for (auto *request : m_requests)
        types.append(request->type());
    return types;
}

DialogRequest *DialogScript::pending() const
{
    for (auto *request : m_requests)
        if (!request->isDone())
            return request;
    return nullptr;
}

// Runs before QObject deletes the children, so the requests are still alive here.
DialogScript::~DialogScript()
{
    // Nobody may wait forever on a request that goes with the script.
    for (auto *request : m_requests)
        request->dismiss();
}

void DialogScript::_take(DialogRequest *request)
{
    // Recorded before the signal, so a handler finds it through requests() and pending().
    m_requests.append(request);
    emit requested(request);
    // Looked up after the signal, so an answer queued by a handler still counts for this request.
    auto it = m_answers.find(request->type());
    if (it != m_answers.end() && !it->isEmpty()) {
        const std::optional<QVariant> answer = it->takeFirst();
        if (answer)
            request->finish(*answer);
        else
            request->dismiss();
    }
}
