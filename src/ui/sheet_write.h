#pragma once

#include "core/async/guard.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

// What every sheet model that takes typed text and sends one write repeats.
namespace SheetWrite {

// Stores what the cashier typed; false (and nothing changed) when the field held it already.
inline bool setText(QString &field, const QString &text)
{
    if (text == field)
        return false;
    field = text;
    return true;
}

// Waits for the sheet's write with its `submitting` flag on (its confirm button is off meanwhile),
// raising the sheet's changed() as the flag turns, then done() when the answer says it went through
// (true, or a result). An error clears the flag and passes on. The write waits through a guard on
// the sheet: nothing is touched once the sheet has gone.
//
// Given the workbench that sends it: when the write ends without a business answer (the workbench's
// count of unanswered writes moved), the sheet's recheck() reads again what the write changes and
// redraws the sheet from it, the flag still on; the sheet ends as done there when the read shows
// the write went through.
template<typename Sheet, typename Owner, typename Answer, typename Workbench = std::nullptr_t>
QCoro::Task<> run(Sheet *sheet, bool Owner::*submitting, QCoro::Task<Answer> write, Workbench *workbench = nullptr)
{
    constexpr bool checked = !std::is_same_v<Workbench, std::nullptr_t>;
    const Guard run(sheet);
    QPointer<QObject> pos;
    quint64 unanswered = 0;
    if constexpr (checked) {
        pos = workbench;
        unanswered = workbench ? workbench->unansweredWrites() : 0;
    }
    sheet->*submitting = true;
    emit sheet->changed();
    std::optional<Answer> answer;
    try {
        answer = co_await run(std::move(write));
        if constexpr (checked) {
            if (answer && !*answer && pos && static_cast<Workbench *>(pos.data())->unansweredWrites() != unanswered) {
                if (!co_await run(sheet->recheck()))
                    co_return;
            }
        }
    } catch (...) {
        // The error passes on; the flag is cleared only on a sheet still there.
        if (run.holds()) {
            sheet->*submitting = false;
            emit sheet->changed();
        }
        throw;
    }
    if (!answer)
        co_return;
    sheet->*submitting = false;
    emit sheet->changed();
    if (*answer)
        emit sheet->done();
}

} // namespace SheetWrite
