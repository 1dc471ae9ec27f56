/*
 * Keeps one message showing at a time and a queue of those that wait, and tells of each change
 * through changed(). A message comes in by show() or enqueue(), and a single-shot timer ends it by
 * calling hide(), which takes the next one from the queue. A direct show() leaves the queue as it
 * is, so waiting messages follow the replacement.
 */
#include "ui/snack_bar_service.h"

#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "state/state_holder_signals.h"

#include <QQmlEngine>

SnackBarService::SnackBarService(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_fixedClock(clock)
{
}

SnackBarService *SnackBarService::instance()
{
    static auto *service = new SnackBarService(nullptr, nullptr);
    return service;
}

SnackBarService *SnackBarService::create(QQmlEngine *, QJSEngine *)
{
    auto *service = instance();
    QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
    return service;
}

void SnackBarService::show(const QString &text, std::chrono::milliseconds duration)
{
    if (text.isEmpty())
        return;
    Clock *clock = m_fixedClock ? m_fixedClock.data() : appClock();
    // A timer runs on the clock that made it, so another clock needs a new one. The delete also
    // nulls m_timer, a QPointer, which leads into the creation below.
    if (m_timer && m_timerClock != clock) {
        delete m_timer.data();
    }
    if (m_timer)
        m_timer->stop();
    if (!m_timer) {
        m_timer = clock->createTimer(this);
        m_timerClock = clock;
        m_timer->setSingleShot(true);
        connect(m_timer, &ClockTimer::timeout, this, &SnackBarService::hide);
    }
    m_text = text;
    m_showing = true;
    ++m_serial;
    m_history.append(text);
    m_timer->start(duration);
    emit changed();
}

void SnackBarService::enqueue(const QString &text, std::chrono::milliseconds duration)
{
    if (text.isEmpty())
        return;
    if (!m_showing) {
        show(text, duration);
        return;
    }
    m_queue.append({text, duration});
}

void SnackBarService::follow(StateHolderSignals *holder, QObject *screen, Turn turn, std::function<bool()> shown)
{
    if (!holder || !screen)
        return;
    const QPointer<StateHolderSignals> source(holder);
    const QPointer<SnackBarService> bar(this);
    // With screen as the connection's context, its destruction ends the following even when holder
    // lives on.
    connect(holder, &StateHolderSignals::toastRaised, screen,
            [bar, source, turn, shown = std::move(shown)](const QString &text) {
                if (bar && (!shown || shown())) {
                    if (turn == Turn::Queue)
                        bar->enqueue(text);
                    else
                        bar->show(text);
                }
                if (source)
                    source->clearToast();
            });
}

void SnackBarService::hide()
{
    if (m_timer)
        m_timer->stop();
    if (!m_showing)
        return;
    m_showing = false;
    emit changed();
    if (!m_queue.isEmpty()) {
        // show() emits changed() a second time, so listeners see the old bar go before the next
        // comes.
        const auto [text, duration] = m_queue.takeFirst();
        show(text, duration);
    }
}
