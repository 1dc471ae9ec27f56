/*
 * Fires once and resumes the coroutine waiting for it.
 */
#include "core/async/wakeup.h"

#include <QCoro/QCoroSignal>

void Wakeup::wake()
{
    if (m_woken)
        return;
    m_woken = true;
    emit fired();
}

QCoro::Task<> Wakeup::wait(QPointer<Wakeup> wakeup)
{
    // A wake-up that has already fired emits nothing more, so awaiting its signal then would never
    // end.
    if (wakeup && !wakeup->woken())
        co_await qCoro(wakeup.data(), &Wakeup::fired);
    if (wakeup)
        wakeup->deleteLater();
}
