#pragma once

// Internal to the workbench's operation files: the loader that fills one sheet's data.

#include "core/api/api_exception.h"
#include "state/pos_notifier.h"

// begin sets the sheet's loading flag (and clears what it replaces); end clears the flag and takes
// the answer, or none after a failure. An ApiException's message becomes the toast; other errors
// pass on once the flag is cleared. `busy` is never touched. An answer that comes after a switch of
// shop writes nothing (the switch has cleared the flag already).
template<typename T>
QCoro::Task<> PosNotifier::_sheetLoad(QCoro::Task<T> read, Change begin,
                                      std::function<void(PosState &, std::optional<T>)> end)
{
    const Context context(this);
    _update(begin);
    std::optional<T> answer;
    std::optional<QString> failure;
    try {
        answer = co_await std::move(read);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        if (context.current())
            _update([&](PosState &s) { end(s, std::nullopt); });
        throw;
    }
    if (!context.current())
        co_return;
    _update([&](PosState &s) { end(s, std::move(answer)); }, failure);
}
