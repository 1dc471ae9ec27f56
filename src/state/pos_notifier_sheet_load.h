#pragma once

// Internal to the workbench's operation files: the loader that fills one sheet's data.

#include "state/pos_notifier.h"
#include "state/request_serial.h"

// begin sets the sheet's loading flag (and clears what it replaces); end clears the flag and takes
// the answer, or none after a failure. An ApiException's message becomes the toast; other errors
// pass on once the flag is cleared. `busy` is never touched. An answer that comes after a switch of
// shop writes nothing (the switch has cleared the flag already).
template<typename T>
QCoro::Task<> PosNotifier::_sheetLoad(QCoro::Task<T> read, Change begin,
                                      std::function<void(PosState &, std::optional<T>)> end)
{
    const RequestTicket shop = m_shops.latest();
    _update(begin);
    QCoro::Task<ReadAnswer<T>> waiting = awaitRead(shop, std::move(read));
    const ReadAnswer<T> answer = co_await std::move(waiting);
    if (answer.dropped())
        co_return;
    _update([&](PosState &s) { end(s, answer.value); }, answer.toast());
    answer.rethrow();
}
