#pragma once

// Helpers for the tests that show real QML offscreen (tests/tst_ui_*.cpp).

#include <QAccessible>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QObject;

namespace ViewTest {

// Collects every warning the process logs (QML binding errors, type errors, missing properties
// and the like) from construction on. A view test checks warnings() is empty at its end.
class WarningCatcher
{
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList warnings() const;
    void clear();
    // The warnings heard so far, one a line (empty when none), then clear(): what a test's end
    // reports with QVERIFY2(heard.isEmpty(), qPrintable(heard)).
    QString take();
    // Takes the process's messages from now on. Qt Test puts its own handler in place when the
    // tests begin and passes nothing on, so a catcher made before that (a test object's member)
    // calls this in initTestCase().
    void listen();
    // A warning the test expects (beside QTest::ignoreMessage): not collected until clear().
    void expect(const QRegularExpression &pattern);
};

// Adds the module's import path to engine (the QML module is a static plugin).
void prepareEngine(QQmlEngine &engine);

// A bare application window of the desk (AppWindow: its theme, the overlay anchor and the snack
// bar host, as the root window has them); for tests of dialogs, sheets and widgets.
QQuickWindow *createThemedWindow(QQmlEngine &engine);

// The first visible item below root (inclusive, by the visual tree) with that objectName.
QQuickItem *findItem(QQuickItem *root, const QString &objectName);
QQuickItem *findItem(QQuickWindow *window, const QString &objectName);

// The open popups' items (dialogs, drawers, sheets, the snack bar), the one drawn on top first.
QList<QQuickItem *> openPopupItems(QQuickWindow *window);

// The first visible item with that objectName in the topmost open popup that has one, else on
// the page below them: with a sheet open over another, the upper one's "sheetConfirm".
QQuickItem *findTopmostItem(QQuickWindow *window, const QString &objectName);

// The popup item that would take a tap at item's centre instead of it: a modal popup stacked
// above item's own popup (or above the page), or another popup drawn over that point. Null when
// the tap reaches item.
QQuickItem *coveringPopup(QQuickItem *item);

// The item with that objectName once it shows and every popup of the window has finished
// opening; null when it does not show within timeoutMs.
QQuickItem *waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs = 3000);

// A left click in the middle of item, through the window like a real tap.
void click(QQuickItem *item);

// Turns a mouse wheel over the middle of item, notches towards the user (the content moves up;
// negative: away), through the window as a real wheel.
void wheel(QQuickItem *item, int notches);

// Types text into whatever has the focus, key by key.
void typeText(QQuickWindow *window, const QString &text);

// Writes the window's picture to $CANTEEN_SCREENSHOT_DIR/<name>.png when that is set, once every
// popup has finished opening (run the view tests under xvfb-run for pictures meant for a person:
// offscreen drops some backgrounds). False only when a picture was asked for and not written.
bool saveScreenshot(QQuickWindow *window, const QString &name);

// Every visible control that takes a tap below root, by what it tells screen readers: its
// accessible role and a name that begins with its visible text (a control's own text is its name
// unless it says more). Cards (table, dish and table-switch tiles), which are no buttons, must say
// both. Empty when all is well, else one line per fault.
QStringList accessibilityFaults(QQuickItem *root);

// While it lives the process's accessibility is on, as when a screen reader has started: every
// control made before sets its accessible role, name, description and states as it does for one
// (some over what the desk set). Without it (offscreen) only what the QML sets is read.
class ScreenReader
{
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;
};

// One element of the accessibility tree as a screen reader reads it.
struct AccessibleNode
{
    QObject *object = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
};

// The accessibility tree of root's window, depth first, its elements below root only (root
// included). Invisible elements aside.
QList<AccessibleNode> accessibilityTree(QQuickItem *root);

// The element of the tree that stands for item (none when item is not in the tree).
std::optional<AccessibleNode> accessibleNode(QQuickItem *item);

// The shown texts below root that a screen reader cannot read as shown, one line each: a text
// that is neither in the accessibility tree named as it shows nor part of the name of the
// element it is drawn in (a button's or a card's label).
QStringList unreadTexts(QQuickItem *root);

// Every open popup (dialog, drawer, sheet) of the window has finished opening.
bool popupsSettled(QQuickWindow *window);

// A control a person can tap or type into, as a screen reader sees it.
struct TappableControl
{
    QQuickItem *item = nullptr;
    // The texts drawn inside it, in the order of the item tree, joined by blanks.
    QString shownText;
    QAccessible::Role role = QAccessible::NoRole;
    // Its accessible name; for a password field, which Qt names not, its description.
    QString name;
    // Says that it cannot be used: by its state, or by the description ending in "不可用" that the
    // desk's controls carry while disabled (Qt 6.4 derives no state from an item's `enabled`).
    bool readsDisabled = false;
};

// Every shown control below root that takes taps or typing (buttons, fields, tap areas; panes and
// scrolling aside). A control without an accessible interface reads NoRole: without an assistive
// technology (offscreen) Qt makes one only for items that set Accessible properties.
QList<TappableControl> tappableControls(QQuickItem *root);

// The tappable controls below root that a screen reader would misread, one line each: no role, a
// name that does not begin with the text shown, or the wrong enabled state. Empty when all read
// right.
QStringList misreadControls(QQuickItem *root);

// The shown controls of the window a person could not reach or hit well, one line each: a control
// (or a scrolling list) reaching outside the window, or a control lower than minHeight. Controls
// inside a list that scrolls are judged by the list; a text field is judged by its box.
QStringList layoutFaults(QQuickWindow *window, qreal minHeight = 40);

// The shown controls below frame (a dialog's or sheet's popup item) that reach outside it, one
// line each; controls inside a list that scrolls are judged by the list.
QStringList controlsOutside(QQuickItem *frame);

// The shown texts below root that a person cannot read whole, one line each: elided or cut at
// their line count, drawn wider than their box (over their neighbours), or drawn outside the
// window. Texts inside a list that scrolls are judged by their box only: the list decides what
// is in view.
QStringList cutTexts(QQuickItem *root);

// Where item is drawn in the scene: a text by the width of its text and its alignment.
QRectF drawnRect(const QQuickItem *item);

// Whether item shows whole where it stands: visible, inside the window and inside every
// ancestor that clips (a scrolling list shows it without scrolling).
bool shownWhole(const QQuickItem *item);

// The texts shown whole below root (by shownWhole), in the order of the item tree.
QStringList wholeTexts(QQuickItem *root);

// The shown texts below root that a shown scroll bar lies over, one line each.
QStringList textsUnderScrollBars(QQuickItem *root);

// The texts below root, shown or not, that would read their content as markup (any text format
// but plain), one line each. Texts the controls make of their own titles (a button's label, a
// field's placeholder, a check box's title) aside: every text the desk lays out shows data as
// written.
QStringList styledTexts(QQuickItem *root);

} // namespace ViewTest
