#pragma once

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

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
// (true, or a result). An error clears the flag and passes on. Nothing is touched once the sheet
// has gone.
template<typename Sheet, typename Owner, typename Answer>
QCoro::Task<> run(Sheet *sheet, bool Owner::*submitting, QCoro::Task<Answer> write)
{
    const QPointer<Sheet> self(sheet);
    sheet->*submitting = true;
    emit sheet->changed();
    Answer answer{};
    try {
        answer = co_await std::move(write);
    } catch (...) {
        if (self) {
            sheet->*submitting = false;
            emit sheet->changed();
        }
        throw;
    }
    if (!self)
        co_return;
    sheet->*submitting = false;
    emit sheet->changed();
    if (answer)
        emit sheet->done();
}

} // namespace SheetWrite
