#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <utility>

class Clock;
class ClockTimer;
class StateHolderSignals;
class QQmlEngine;
class QJSEngine;

// The floating snack bar of the window: one at a time, each new one first hides the one showing.
// It hides itself after its duration on the app clock. Bars put up with enqueue() wait instead:
// each shows its full time once the one before it is gone (the member and marketing sheets say
// several things in a row, and none of them may be lost). The SnackBarHost in the root window draws
// what this says; tests read it without a window.
//
// It is the one road a message takes to the cashier: a screen that shows a state holder's messages
// has the bar follow the holder (follow()), and a screen's own words (a refusal, a hint) go to
// show() or enqueue() directly. Tests read what the cashier was told from history().
class SnackBarService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
    // Grows with every show(), so the host can tell a new bar with the same text.
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    // With clock null the bar times itself on appClock() as it is at each show().
    // No default constructor: QML then takes the window's bar from create().
    SnackBarService(Clock *clock, QObject *parent);

    // The window's bar, on appClock(); lives for the run.
    static SnackBarService *instance();
    static SnackBarService *create(QQmlEngine *, QJSEngine *);

    QString text() const { return m_text; }
    bool showing() const { return m_showing; }
    int serial() const { return m_serial; }

    // Hides the bar showing, if any, and shows text for duration. Empty text shows nothing.
    void show(const QString &text, std::chrono::milliseconds duration = defaultDuration);
    Q_INVOKABLE void show(const QString &text, int durationMs) { show(text, std::chrono::milliseconds(durationMs)); }
    // Shows text at once when no bar is showing; otherwise it waits its turn behind the bars
    // showing and queued. Empty text shows nothing.
    void enqueue(const QString &text, std::chrono::milliseconds duration = defaultDuration);
    Q_INVOKABLE void enqueue(const QString &text, int durationMs)
    {
        enqueue(text, std::chrono::milliseconds(durationMs));
    }
    // How a screen's messages take their turn: Replace hides the bar showing (show(): the
    // workbench, the kitchen board, the order lists), Queue waits behind it (enqueue(): the member
    // and marketing sheets say several things in a row).
    enum class Turn {
        Replace,
        Queue
    };
    // While screen lives, every message holder raises is shown here once, in its turn, and the
    // holder's toast is cleared. Given shown, a message raised while it says false (the screen's
    // sheet is closed and its loop still polls) is cleared unseen.
    void follow(StateHolderSignals *holder, QObject *screen, Turn turn = Turn::Replace,
                std::function<bool()> shown = {});

    // Puts the bar showing away; the next queued one, if any, shows.
    Q_INVOKABLE void hide();
    // Bars waiting their turn.
    int queued() const { return int(m_queue.size()); }

    // Everything shown since the start (tests check what a screen said).
    const QStringList &history() const { return m_history; }

signals:
    void changed();

private:
    QPointer<Clock> m_fixedClock;
    QPointer<Clock> m_timerClock;
    QPointer<ClockTimer> m_timer;
    QString m_text;
    bool m_showing = false;
    int m_serial = 0;
    QStringList m_history;
    QList<std::pair<QString, std::chrono::milliseconds>> m_queue;
};
