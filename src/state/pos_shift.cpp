#include "state/pos_shift.h"

#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "core/utils/money.h"
#include "data/repositories/canteen_settlement_repository.h"

#include <cmath>

namespace {

const QString kUnknownOpen = QStringLiteral("没收到开班结果，正在重新读取班次");
const QString kUnknownClose = QStringLiteral("没收到交班结果，正在重新读取班次");

} // namespace

PosShift::PosShift(PosNotifier &pos)
    : PosArea(pos)
{
}

QCoro::Task<> PosShift::loadShift()
{
    // A failed read keeps the shift shown before.
    co_await _read<CurrentShift>(
        _run(), _repositories().settlement->currentShift(), [](PosState &s) { s.loadingShift = true; },
        [](PosState &s, const ReadAnswer<CurrentShift> &shift) {
            s.loadingShift = false;
            if (shift.value)
                s.shiftInfo = shift.value;
        });
}

QCoro::Task<bool> PosShift::openShift(std::optional<QString> notes, double openingCash)
{
    // Counted in fen: a float of zero is allowed, anything below is not (nor a figure that is
    // not a number).
    if (!std::isfinite(openingCash) || PosAmounts::belowZero(openingCash)) {
        _toast(QStringLiteral("备用金不能为负"));
        co_return false;
    }
    bool opened = false;
    const Run run = _busyRun();
    try {
        const std::optional<ShiftRecord> record =
            co_await run(_repositories().settlement->openShift(openingCash, notes));
        opened = true;
        if (!record)
            co_return opened;
        const std::optional<CurrentShift> shift = co_await run(_repositories().settlement->currentShift());
        if (!shift)
            co_return opened;
        _update([&](PosState &s) { s.shiftInfo = *shift; }, QStringLiteral("已开班"));
    } catch (const ApiException &e) {
        if (!opened && e.outcomeUnknown()) {
            _unanswered();
            if (run.holds())
                _toast(kUnknownOpen);
        } else {
            run.failed(e);
        }
    } catch (...) {
        run.failed();
    }
    co_return opened;
}

QCoro::Task<std::optional<CurrentShift>> PosShift::closeShift(std::optional<QString> notes, qint64 shiftId,
                                                              double countedCash)
{
    std::optional<CurrentShift> closed;
    const Run run = _busyRun();
    try {
        CurrentShift answer = co_await _repositories().settlement->closeShift(shiftId, countedCash, notes);
        closed = answer;
        // Asked, not waited through: the closed shift is the caller's answer whatever the run says.
        if (!run.holds())
            co_return closed;
        double difference = 0.0;
        if (answer.summary && answer.summary->cashDifference && std::isfinite(*answer.summary->cashDifference))
            difference = *answer.summary->cashDifference;
        _update([](PosState &s) { s.shiftInfo = CurrentShift{}; },
                QStringLiteral("交班成功，现金差异 %1 元").arg(Money::text(difference)));
    } catch (const ApiException &e) {
        if (e.outcomeUnknown()) {
            _unanswered();
            if (run.holds())
                _toast(kUnknownClose);
        } else {
            run.failed(e);
        }
    } catch (const ModelReadError &) {
        // Closed, but the answer cannot be read: what it did is read again, as without an answer.
        _unanswered();
        if (run.holds())
            _toast(kUnknownClose);
    }
    co_return closed;
}

QCoro::Task<bool> PosShift::readShiftAgain()
{
    const Run run = _run();
    std::optional<CurrentShift> shift;
    try {
        shift = co_await run(_repositories().settlement->currentShift());
    } catch (const ApiException &) {
        co_return false;
    } catch (const ModelReadError &) {
        co_return false;
    }
    if (!shift)
        co_return false;
    _update([&](PosState &s) { s.shiftInfo = *shift; });
    co_return true;
}

QCoro::Task<std::optional<ShiftRecord>> PosShift::closedShift(qint64 shiftId)
{
    DailyReport report;
    try {
        const std::optional<QString> today;
        QCoro::Task<DailyReport> reading = _repositories().settlement->dailyReport(today);
        report = co_await std::move(reading);
    } catch (const ApiException &) {
        co_return std::nullopt;
    } catch (const ModelReadError &) {
        co_return std::nullopt;
    }
    for (const ShiftRecord &shift : report.shifts)
        if (shift.id == shiftId && !shift.isOpen())
            co_return shift;
    co_return std::nullopt;
}

QCoro::Task<> PosShift::loadDailyReport(std::optional<QString> date)
{
    // A failed read keeps the earlier day's report on screen. The cashier may step on before a
    // day's answer came: an answer to any but the latest read changes nothing, and the flag stays
    // on until the latest read has ended.
    const RequestTicket read = m_reportReads.next();
    const Change begin = [](PosState &s) { s.loadingReport = true; };
    const std::function<void(PosState &, const ReadAnswer<DailyReport> &)> end =
        [read](PosState &s, const ReadAnswer<DailyReport> &report) {
            if (!read.current())
                return;
            s.loadingReport = false;
            if (report.value) {
                s.reportDate = report.value->date;
                s.dailyReport = report.value;
            }
        };
    QCoro::Task<DailyReport> report = _repositories().settlement->dailyReport(date);
    co_await _read<DailyReport>(_run(), std::move(report), begin, end);
}
