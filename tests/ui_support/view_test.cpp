/*
 * Lets a test act on a window as a person would and then judge what the window shows. Helpers find
 * items, wait for popups, click, scroll and type; checks walk the item tree or the accessibility
 * tree and return a list of faults, which is empty when there is nothing to report. Qt's own
 * controls are recognised by class name through inherits(), since their classes are not public,
 * and geometry is compared in scene coordinates. The warning catchers share one process-wide
 * message handler and one list of messages.
 */
#include "view_test.h"

#include "app/app_setup.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

#include <algorithm>

namespace ViewTest {

namespace {

// Guards collected and expected: a message can come from any thread, while the test reads or
// clears the lists from its own.
QMutex mutex;
QStringList collected;
QList<QRegularExpression> expected;
QtMessageHandler previous = nullptr;
// How many WarningCatchers are alive. The first one installs the handler and the last one removes
// it, so they may be nested.
int catchers = 0;

// Messages of the platform, not of the desk.
bool isNoise(const QString &message)
{
    return message.contains(QLatin1String("XDG_RUNTIME_DIR")) || message.contains(QLatin1String("propagateSizeHints"))
           || message.contains(QLatin1String("This plugin does not support"));
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are only passed on. A warning or worse is collected unless it is
    // platform noise or matches an expected pattern.
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !isNoise(message)) {
        QMutexLocker lock(&mutex);
        const bool foreseen = std::any_of(expected.cbegin(), expected.cend(),
                                          [&](const QRegularExpression &e) { return e.match(message).hasMatch(); });
        if (!foreseen)
            collected.append(message);
    }
    // The lock was released at the end of the block above, so an earlier handler may take its time
    // or log a message itself without a deadlock.
    if (previous)
        previous(type, context, message);
}

} // namespace

WarningCatcher::WarningCatcher()
{
    if (catchers++ == 0)
        previous = qInstallMessageHandler(handler);
}

// Only the handler is put back. The collected messages and the expected patterns stay until
// clear() or take().
WarningCatcher::~WarningCatcher()
{
    if (--catchers == 0)
        qInstallMessageHandler(previous);
}

// Puts the handler back on top after something else has installed its own, as Qt Test does when a
// run starts. If it is on top already, previous must stay as it is: set to handler, it would make
// the handler call itself without end.
void WarningCatcher::listen()
{
    const QtMessageHandler current = qInstallMessageHandler(handler);
    if (current != handler)
        previous = current;
}

QStringList WarningCatcher::warnings() const
{
    QMutexLocker lock(&mutex);
    return collected;
}

// The pattern may match anywhere in a message. It works only for messages that come after this
// call, and lasts until the next clear().
void WarningCatcher::expect(const QRegularExpression &pattern)
{
    QMutexLocker lock(&mutex);
    expected.append(pattern);
}

void WarningCatcher::clear()
{
    QMutexLocker lock(&mutex);
    collected.clear();
    expected.clear();
}

// clear() drops the expected patterns together with the messages, so a test that goes on has to
// call expect() again.
QString WarningCatcher::take()
{
    const QString heard = warnings().join(QLatin1Char('\n'));
    clear();
    return heard;
}

void prepareEngine(QQmlEngine &engine)
{
    AppSetup::prepareEngine(engine);
}

QQuickWindow *createThemedWindow(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    // The source is given as text, so the address serves as the base for relative addresses and as
    // the place named in error messages; no file is read from it.
    component.setData("import CanteenDesk\nAppWindow {}\n", QUrl(QStringLiteral("qrc:/view-test/ThemedWindow.qml")));
    QObject *object = component.create();
    if (!object)
        qWarning().noquote() << component.errorString();
    // Null if creation failed or the root object is no window, and the caller gets that null.
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (window) {
        // Keeps the QML garbage collector away from the window, so whoever called has to delete
        // it.
        QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
        (void)QTest::qWaitForWindowExposed(window);
        // Keys go to the active window only: under X without a window manager nobody else makes
        // it active.
        window->requestActivate();
        (void)QTest::qWaitForWindowActive(window);
    }
    return window;
}

// The list runs from the topmost popup down. Only visible popups are in it, including those still
// sliding in or out.
QList<QQuickItem *> openPopupItems(QQuickWindow *window)
{
    QList<QQuickItem *> items;
    if (!window)
        return items;
    QQuickItem *overlay = nullptr;
    for (QQuickItem *child : window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            overlay = child;
    if (!overlay)
        return items;
    // Qt draws (and hands taps to) the overlay's children by z, then in the order they came.
    QList<QQuickItem *> children = overlay->childItems();
    // A stable sort keeps popups of equal z in the order they came, and the loop below then reads
    // backwards. With A at z 0, B at z 1 and C at z 0, the sorted order is A, C, B and the result
    // is B, C, A.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if ((*it)->inherits("QQuickPopupItem") && (*it)->isVisible())
            items.append(*it);
    return items;
}

// The same object name may exist in a dialog and on the page behind it. The open popups are
// searched first, so the one on top wins.
QQuickItem *findTopmostItem(QQuickWindow *window, const QString &objectName)
{
    for (QQuickItem *popup : openPopupItems(window))
        if (QQuickItem *found = findItem(popup, objectName))
            return found;
    return findItem(window, objectName);
}

// Goes through the popups from the top down to the one that holds the item. The first popup above
// it that would take a tap at the item's centre is the answer; null means the tap gets through.
QQuickItem *coveringPopup(QQuickItem *item)
{
    if (!item || !item->window())
        return nullptr;
    const QList<QQuickItem *> popups = openPopupItems(item->window());
    const QQuickItem *own = nullptr;
    // The nearest popup the item sits in. It stays null for an item on the page, and then every
    // open popup lies above the item.
    for (const QQuickItem *up = item; up && !own; up = up->parentItem())
        if (popups.contains(up))
            own = up;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (QQuickItem *popup : popups) {
        if (popup == own)
            return nullptr;
        const QObject *control = popup->parent();
        const bool modal = control && control->property("modal").toBool();
        const QRectF area = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        // A modal popup blocks the whole window, wherever it lies. Any other has to be more than
        // fully transparent and lie over the item's centre.
        if (modal || (popup->opacity() > 0 && area.contains(centre)))
            return popup;
    }
    return nullptr;
}

// The two waits run one after the other, so the call can take twice timeoutMs. Null means that the
// item did not turn up in the first of them.
QQuickItem *waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs)
{
    QQuickItem *item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findItem(window, objectName)) != nullptr; }, timeoutMs);
    (void)QTest::qWaitFor([&] { return popupsSettled(window); }, timeoutMs);
    return item;
}

void click(QQuickItem *item)
{
    // The waits below run the event loop, in which the item may be deleted. That is why it is held
    // by a QPointer and looked at again after each wait.
    if (!item || !item->window())
        return;
    // A sheet still sliding in has its buttons below the window: a tap then lands elsewhere.
    QPointer<QQuickItem> target = item;
    (void)QTest::qWaitFor([&] { return !target || popupsSettled(target->window()); }, 20000);
    if (!target || !target->window())
        return;
    // A layout that changed since the last frame has not placed its items yet: the tap goes where
    // the frame will draw the control, as a person's would.
    (void)QQuickTest::qWaitForPolish(target->window(), 2000);
    if (!target || !target->window())
        return;
    item = target;
    // Measured only now, after the popups have settled and the layout is done. The click goes to
    // the window at that point, so whatever lies on top there receives it, as with a real tap.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void wheel(QQuickItem *item, int notches)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // Qt counts a wheel turn in eighths of a degree, and a usual notch of 15 degrees is 120. The
    // sign is turned round so that positive notches scroll towards the end: 2 notches send -240.
    QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

void typeText(QQuickWindow *window, const QString &text)
{
    // toLatin1() gives 0 for a character outside Latin-1, so this is for typing plain text such as
    // digits and ASCII letters.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Without the environment variable nothing is saved and the answer is true, so a test can call
// this and check the result on every run.
bool saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("CANTEEN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    if (!window)
        return false;
    (void)QTest::qWaitFor([&] { return popupsSettled(window); }, 3000);
    // A name may hold folders of its own ("1024x768/pay").
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // QImage::save() creates no folders, so those in the name have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return window->grabWindow().save(path);
}

// Reads the Accessible properties straight from the items, so it needs no running accessibility
// support. A hidden item ends the walk for its whole branch.
QStringList accessibilityFaults(QQuickItem *root)
{
    QStringList faults;
    if (!root || !root->isVisible())
        return faults;
    const bool button = root->inherits("QQuickAbstractButton");
    // These cards are known by their object names. Unlike a button, a card has to be given both
    // the button role and a name of its own.
    const bool card = root->objectName().startsWith(QLatin1String("table-card-"))
                      || root->objectName().startsWith(QLatin1String("dish-card-"))
                      || root->objectName().startsWith(QLatin1String("switch-table-"));
    if (button || card) {
        // The attached property "Accessible" is looked up among the imports of the item's QML
        // context, so the context has to be passed along.
        QQmlContext *context = qmlContext(root);
        const QString name = QQmlProperty(root, QStringLiteral("Accessible.name"), context).read().toString();
        const int role = QQmlProperty(root, QStringLiteral("Accessible.role"), context).read().toInt();
        const QString text = root->property("text").toString();
        const QString said = name.isEmpty() ? text : name;
        // The name may add to the visible text but has to begin with it: for the text "Pay", the
        // name "Pay 12.00" passes and "Checkout" is reported. With no name, the text itself is
        // what is said.
        if (said.isEmpty() || (!text.isEmpty() && !said.startsWith(text)))
            faults << QStringLiteral("%1 \"%2\": name \"%3\"").arg(root->objectName(), text, name);
        if (card && (role != QAccessible::Button || name.isEmpty()))
            faults << QStringLiteral("%1: not a named button").arg(root->objectName());
    }
    for (QQuickItem *child : root->childItems())
        faults << accessibilityFaults(child);
    return faults;
}

// A popup that is visible but not "opened" is still in its opening or closing transition. Without
// a window the answer is false, so a wait on it runs to its timeout.
bool popupsSettled(QQuickWindow *window)
{
    if (!window)
        return false;
    // Dialogs opened by the service belong to the overlay, declared popups to the window.
    auto objects = window->findChildren<QObject *>();
    objects += window->contentItem()->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (!object->inherits("QQuickPopup"))
            continue;
        if (object->property("visible").toBool() && !object->property("opened").toBool())
            return false;
    }
    return true;
}

namespace {

// isVisible() takes in the parents, while opacity is the item's own. The walks that use this stop
// at a transparent parent and so never reach its children.
bool shows(const QQuickItem *item)
{
    return item->isVisible() && item->opacity() > 0;
}

// Texts are gathered parent first, then child by child in the order of childItems(), which is not
// always the order on the screen.
void collectShownText(const QQuickItem *item, QStringList &texts)
{
    if (!shows(item))
        return;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString().trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    for (const QQuickItem *child : item->childItems())
        collectShownText(child, texts);
}

// Decides by type first, then by a tap handler among the item's children, and last by whether a
// control accepts the left button.
bool takesInput(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit"))
        return true;
    // (The handler that takes the taps greyed controls do not is no control of its own.)
    for (const QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->objectName() != QLatin1String("refusedTaps"))
            return true;
    // Other controls that take taps (sliders, switches, combo boxes); panes, pages and popups only
    // keep taps from what lies below them, scroll bars are for scrolling, and a month grid is the
    // frame of its day cells (the cells are the controls read and tapped).
    return item->inherits("QQuickControl") && (item->acceptedMouseButtons() & Qt::LeftButton)
           && !item->inherits("QQuickPane") && !item->inherits("QQuickScrollBar") && !item->inherits("QQuickMonthGrid");
}

// The walk goes on below a control it has found, so a button inside a tappable card is listed as
// well, and the card's shown text includes the button's.
void collectTappable(QQuickItem *item, QList<TappableControl> &controls)
{
    if (!shows(item))
        return;
    if (takesInput(item)) {
        TappableControl control;
        control.item = item;
        QStringList texts;
        collectShownText(item, texts);
        control.shownText = texts.join(QLatin1Char(' '));
        if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item)) {
            control.role = accessible->role();
            const QString description = accessible->text(QAccessible::Description);
            // Qt names no password field: its title is read from its description.
            control.name = accessible->state().passwordEdit ? description : accessible->text(QAccessible::Name);
            // A control counts as read out disabled either by its state or by a description that
            // ends in "不可用" (not available), so one that still takes taps can be announced as
            // disabled too.
            control.readsDisabled = accessible->state().disabled || description.endsWith(QStringLiteral("不可用"));
        }
        controls.append(control);
    }
    for (QQuickItem *child : item->childItems())
        collectTappable(child, controls);
}

} // namespace

QList<TappableControl> tappableControls(QQuickItem *root)
{
    QList<TappableControl> controls;
    if (root)
        collectTappable(root, controls);
    return controls;
}

namespace {

// Finds list and grid views as well, since they derive from Flickable. The nearest one is
// returned.
QQuickItem *scrollingAncestor(const QQuickItem *item)
{
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem())
        if (parent->inherits("QQuickFlickable"))
            return parent;
    return nullptr;
}

QString described(const QQuickItem *item, const QRectF &rect)
{
    QStringList texts;
    collectShownText(item, texts);
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(item->objectName(), texts.join(QLatin1Char(' ')))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

// A control inside a scrolling area may lie outside the window, as it can be scrolled into view.
// Its area is judged in its place, once, after the controls.
QStringList layoutFaults(QQuickWindow *window, qreal minHeight)
{
    QStringList faults;
    if (!window)
        return faults;
    const QRectF bounds(QPointF(0, 0), window->size());
    // Half a pixel of slack on each side, so that fractions from scaling or centring are not
    // reported.
    const auto inside = [&bounds](const QRectF &rect) { return bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect); };
    QList<QQuickItem *> lists;
    for (const TappableControl &control : tappableControls(window->contentItem())) {
        QQuickItem *item = control.item;
        // The text input of a field is judged by the field around it.
        if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && item->parentItem()
            && item->parentItem()->inherits("QQuickControl"))
            continue;
        // Not boundingRect(): a text input's is its text, not its box.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (rect.isEmpty())
            continue;
        if (QQuickItem *list = scrollingAncestor(item)) {
            if (!lists.contains(list))
                lists.append(list);
        } else if (!inside(rect)) {
            faults << QStringLiteral("outside the window: ") + described(item, rect);
        }
        // This holds for scrolled controls too. With a minimum of 44, a height of 43.5 passes and
        // 43.4 is reported.
        if (rect.height() < minHeight - 0.5)
            faults << QStringLiteral("lower than %1: ").arg(minHeight) + described(item, rect);
    }
    for (QQuickItem *list : lists) {
        const QRectF rect = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        if (!inside(rect))
            faults << QStringLiteral("list outside the window: ") + described(list, rect);
    }
    return faults;
}

// Works like layoutFaults() but against the frame's own rectangle and without a minimum height.
QStringList controlsOutside(QQuickItem *frame)
{
    QStringList faults;
    if (!frame)
        return faults;
    const QRectF bounds =
        frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
    QList<QQuickItem *> judged;
    for (const TappableControl &control : tappableControls(frame)) {
        QQuickItem *item = control.item;
        if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && item->parentItem()
            && item->parentItem()->inherits("QQuickControl"))
            continue;
        QQuickItem *list = scrollingAncestor(item);
        QQuickItem *shown = list ? list : item;
        // Several controls in one scrolling area lead to the same area, which is judged and
        // reported only once.
        if (judged.contains(shown))
            continue;
        judged.append(shown);
        const QRectF rect = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        if (!rect.isEmpty() && !bounds.contains(rect))
            faults << QStringLiteral("outside its dialog: ") + described(shown, rect);
    }
    return faults;
}

namespace {

void collectCutTexts(QQuickItem *item, const QRectF &bounds, QStringList &faults)
{
    if (!shows(item))
        return;
    const QString text = item->inherits("QQuickText") ? item->property("text").toString().trimmed() : QString();
    if (!text.isEmpty() && item->width() > 0) {
        const qreal drawn = item->property("contentWidth").toReal();
        const bool wraps = item->property("wrapMode").toInt() != 0;
        const bool elides = item->property("elide").toInt() != 0;
        // Where the text is drawn across its box, by its alignment.
        const int align = item->property("effectiveHorizontalAlignment").toInt();
        // In a box 100 wide, a text drawn 40 wide starts at 60 when aligned right, at 30 when
        // centred and at 0 otherwise. Qt's effective alignment already takes mirrored layouts into
        // account.
        const qreal left = align & Qt::AlignRight     ? item->width() - drawn
                           : align & Qt::AlignHCenter ? (item->width() - drawn) / 2
                                                      : 0;
        const QRectF rect = item->mapRectToScene(QRectF(left, 0, drawn, item->height()));
        const QString who = QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 in %7 px")
                                .arg(item->objectName(), text)
                                .arg(rect.x())
                                .arg(rect.y())
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(item->width());
        if (item->property("truncated").toBool())
            faults << QStringLiteral("cut off: ") + who;
        else if (!wraps && !elides && drawn > item->width() + 1)
            faults << QStringLiteral("wider than its box: ") + who;
        else if (!scrollingAncestor(item) && !bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            faults << QStringLiteral("outside the window: ") + who;
    }
    for (QQuickItem *child : item->childItems())
        collectCutTexts(child, bounds, faults);
}

} // namespace

// The bounds are the whole window, not the root's box. A root that is in no window gives an empty
// list.
QStringList cutTexts(QQuickItem *root)
{
    QStringList faults;
    if (root && root->window())
        collectCutTexts(root, QRectF(QPointF(0, 0), root->window()->size()), faults);
    return faults;
}

QRectF drawnRect(const QQuickItem *item)
{
    if (!item->inherits("QQuickText"))
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Limited to the box, so a text wider than its item counts as filling it and the left edge
    // never becomes negative.
    const qreal drawn = qMin(item->property("contentWidth").toReal(), item->width());
    const int align = item->property("effectiveHorizontalAlignment").toInt();
    const qreal left = align & Qt::AlignRight     ? item->width() - drawn
                       : align & Qt::AlignHCenter ? (item->width() - drawn) / 2
                                                  : 0;
    return item->mapRectToScene(QRectF(left, 0, drawn, item->height()));
}

// True when the item and its parents are shown and its drawn area lies inside the window and
// inside each parent that clips. It does not tell whether something else is drawn over the item.
bool shownWhole(const QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    for (const QQuickItem *up = item; up; up = up->parentItem())
        if (!shows(up))
            return false;
    const QRectF rect = drawnRect(item);
    const auto holds = [&rect](const QRectF &outer) { return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect); };
    if (!holds(QRectF(QPointF(0, 0), item->window()->size())))
        return false;
    // Only a parent with clip set cuts off its children; others let them draw past their edges and
    // are skipped.
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (up->clip() && !holds(up->mapRectToScene(QRectF(0, 0, up->width(), up->height()))))
            return false;
    return true;
}

namespace {

void collectWholeTexts(QQuickItem *item, QStringList &texts)
{
    if (!shows(item))
        return;
    if (item->inherits("QQuickText") && shownWhole(item)) {
        const QString text = item->property("text").toString().trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    for (QQuickItem *child : item->childItems())
        collectWholeTexts(child, texts);
}

// inherits() also accepts derived types, so asking for "QQuickText" brings labels along.
void collectItems(QQuickItem *item, const char *type, QList<QQuickItem *> &out)
{
    if (!shows(item))
        return;
    if (item->inherits(type))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectItems(child, type, out);
}

} // namespace

QStringList wholeTexts(QQuickItem *root)
{
    QStringList texts;
    if (root)
        collectWholeTexts(root, texts);
    return texts;
}

// Compares each bar below root with each text below root, wherever the two sit in the tree, so a
// text beside the list is checked too.
QStringList textsUnderScrollBars(QQuickItem *root)
{
    QStringList faults;
    if (!root)
        return faults;
    QList<QQuickItem *> bars;
    collectItems(root, "QQuickScrollBar", bars);
    QList<QQuickItem *> texts;
    collectItems(root, "QQuickText", texts);
    for (QQuickItem *bar : bars) {
        // A bar with nothing to scroll is not drawn.
        if (bar->property("size").toReal() >= 1.0)
            continue;
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        for (QQuickItem *text : texts) {
            const QString shown = text->property("text").toString().trimmed();
            if (shown.isEmpty() || !shownWhole(text))
                continue;
            const QRectF rect = drawnRect(text);
            // Touching edges do not count: a text that ends at x 100 is clear of a bar that starts
            // at 100.
            if (rect.intersects(barRect))
                faults << QStringLiteral("under the scroll bar %1: \"%2\" at %3,%4")
                              .arg(bar->parentItem() ? bar->parentItem()->objectName() : QString(), shown)
                              .arg(rect.x())
                              .arg(rect.y());
        }
    }
    return faults;
}

// Unlike the other walks this one includes hidden items, so a text is checked before it is ever
// shown.
QStringList styledTexts(QQuickItem *root)
{
    QStringList faults;
    if (!root)
        return faults;
    QList<QQuickItem *> items{root};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        items += item->childItems();
        if (!item->inherits("QQuickText") || item->inherits("QQuickMnemonicLabel")
            || item->inherits("QQuickPlaceholderText"))
            continue;
        // The style's label of a control's own title (a check box's).
        QQuickItem *owner = item->parentItem();
        if (owner && owner->inherits("QQuickAbstractButton")
            && owner->property("contentItem").value<QQuickItem *>() == item)
            continue;
        // Text uses AutoText unless told otherwise, which renders a string that looks like markup
        // as markup. A text that sets no format is therefore reported too.
        const int format = item->property("textFormat").toInt();
        if (format != Qt::PlainText)
            faults.append(QStringLiteral("%1 \"%2\" has text format %3, not plain text")
                              .arg(item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                                : item->objectName(),
                                   item->property("text").toString().left(40))
                              .arg(format));
    }
    return faults;
}

// Reports at most one problem for each control, in the order role, name, enabled state. Once the
// first is put right, the next may appear.
QStringList misreadControls(QQuickItem *root)
{
    QStringList problems;
    for (const TappableControl &control : tappableControls(root)) {
        const QString who = control.item->objectName() + QStringLiteral(" showing \"") + control.shownText
                            + QStringLiteral("\" is named \"") + control.name + QLatin1Char('"');
        if (control.role == QAccessible::NoRole || control.role == QAccessible::Client)
            problems.append(QStringLiteral("no role: ") + who);
        else if (control.name.isEmpty() || !control.name.startsWith(control.shownText))
            problems.append(QStringLiteral("misnamed: ") + who);
        else if (control.readsDisabled != !control.item->isEnabled())
            problems.append(QStringLiteral("reads the wrong enabled state: ") + who);
    }
    return problems;
}

} // namespace ViewTest

namespace ViewTest {

// Has Qt behave as if a screen reader were present for as long as this object lives.
ScreenReader::ScreenReader()
{
    QAccessible::setActive(true);
}

// Switches accessibility off whatever it was before, so one reader should be gone before the next
// is made.
ScreenReader::~ScreenReader()
{
    QAccessible::setActive(false);
}

namespace {

// Lists an element before its children. An invisible element is left out together with everything
// below it.
void collectNodes(QAccessibleInterface *element, QList<AccessibleNode> &nodes, int depth)
{
    // The tree is shallow; a bound keeps a cycle in a broken interface from hanging the test.
    if (!element || !element->isValid() || depth > 200 || element->state().invisible)
        return;
    nodes.append(AccessibleNode{element->object(), element->role(), element->text(QAccessible::Name),
                                element->text(QAccessible::Description), element->state()});
    for (int i = 0; i < element->childCount(); ++i)
        collectNodes(element->child(i), nodes, depth + 1);
}

// The root counts as within itself. An object that is no item, such as the window, is not within
// anything.
bool isWithin(const QObject *object, const QQuickItem *root)
{
    for (const QQuickItem *item = qobject_cast<const QQuickItem *>(object); item; item = item->parentItem())
        if (item == root)
            return true;
    return false;
}

} // namespace

// Reads the tree of the whole window and keeps the nodes whose items lie in root, so they stay in
// the order of the window's tree.
QList<AccessibleNode> accessibilityTree(QQuickItem *root)
{
    QList<AccessibleNode> all;
    if (!root || !root->window())
        return all;
    collectNodes(QAccessible::queryAccessibleInterface(root->window()), all, 0);
    QList<AccessibleNode> below;
    for (const AccessibleNode &node : all)
        if (isWithin(node.object, root))
            below.append(node);
    return below;
}

// Empty when the tree has no element for the item, for instance because it is hidden or in no
// window.
std::optional<AccessibleNode> accessibleNode(QQuickItem *item)
{
    if (!item)
        return std::nullopt;
    for (const AccessibleNode &node : accessibilityTree(item))
        if (node.object == item)
            return node;
    return std::nullopt;
}

// A visible text passes if its own element is named exactly like it, or if the nearest parent in
// the tree has a name that contains it. The text "12" in a button named "Pay 12" is read.
QStringList unreadTexts(QQuickItem *root)
{
    QStringList faults;
    if (!root || !root->window())
        return faults;
    QHash<const QObject *, QString> names;
    // Names are taken from the whole content of the window, because the element that reads a text
    // may lie above root.
    for (const AccessibleNode &node : accessibilityTree(root->window()->contentItem()))
        names.insert(node.object, node.name);
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!shows(item))
            continue;
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            pending.append(child);
        if (!item->inherits("QQuickText"))
            continue;
        const QString text = item->property("text").toString().trimmed();
        if (text.isEmpty() || names.value(item).trimmed() == text)
            continue;
        const QQuickItem *holder = item->parentItem();
        // Climbs past items that have no element of their own. Only the nearest one that has is
        // asked, not those further up.
        while (holder && !names.contains(holder))
            holder = holder->parentItem();
        const QString held = holder ? names.value(holder) : QString();
        if (!held.contains(text))
            faults.append(QStringLiteral("\"%1\" (%2) is not read: %3")
                              .arg(text, item->objectName().isEmpty() ? QStringLiteral("a text") : item->objectName(),
                                   names.contains(item) ? QStringLiteral("named \"%1\"").arg(names.value(item))
                                   : holder             ? QStringLiteral("drawn in %1 named \"%2\"")
                                                  .arg(holder->objectName().isEmpty()
                                                           ? QString::fromLatin1(holder->metaObject()->className())
                                                           : holder->objectName(),
                                                       held)
                                            : QStringLiteral("in no element of the tree")));
    }
    return faults;
}

} // namespace ViewTest
