#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class Clock;
class ClockTimer;
class QQmlEngine;
class QJSEngine;

// The floating snack bar of the window: one at a time, each new one first hides the one showing.
// It hides itself after its duration on the app clock. The SnackBarHost in the root window draws
// what this says; tests read it without a window.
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
    Q_INVOKABLE void hide();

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
};
