/*
 * Drives the shift sheet from one derived value: view() works out the form from the closing answer
 * and the workbench state, and the texts, captions and buttons follow from it. Workbench changes
 * and typed text both end in _changed(), which rebuilds the rows and tells the sheet to read
 * everything again. confirm() starts submit(), which runs _open() or _close() depending on the
 * view. When either gets no success, _recheck() reads the shift again, and m_submitting stays set
 * until that is finished, so that no second submission can start in between.
 */
#include "features/reports/shift_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "features/reports/settlement_summary_rows.h"
#include "state/pos_notifier.h"
#include "state/pos_shift.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"
#include "ui/snack_bar_service.h"

#include <cmath>

namespace {

// Amounts are subtracted as whole millionths of a yuan while they fit, so decimals typed by the
// cashier are not judged by the binary residue of the subtraction.
constexpr double kScale = 1e6;
// 1e12 yuan times 1e6 is 1e18, which still fits the 64-bit result of llround(); larger amounts
// could overflow it.
constexpr double kExactLimit = 1e12;

// Where a shift handed over today shows.
const QString kShiftsShown = QStringLiteral("「日结」报表的班次");

} // namespace

ShiftSheetModel::ShiftSheetModel(PosNotifier *pos, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_summary(this)
{
    if (!pos)
        return;
    // Taken before the signal is connected, so that the first stateChanged is compared with what
    // the constructor already drew.
    m_shownInfo = pos->state().shiftInfo;
    m_shownLoading = pos->state().loadingShift;
    m_shownBusy = pos->state().busy;
    connect(pos, &PosNotifier::stateChanged, this, [this] {
        // Only the shift, its flag and `busy` are drawn here.
        const PosState &s = m_pos->state();
        if (s.shiftInfo == m_shownInfo && s.loadingShift == m_shownLoading && s.busy == m_shownBusy)
            return;
        m_shownInfo = s.shiftInfo;
        m_shownLoading = s.loadingShift;
        m_shownBusy = s.busy;
        _changed();
    });
    _changed();
}

double ShiftSheetModel::difference(double amount, double expected)
{
    // 100.005 against 100 becomes 100005000 - 100000000 = 5000 millionths, so exactly 0.005, which
    // balanced() rejects. Plain subtraction gives slightly less than 0.005 and would pass as
    // balanced. Amounts that are not finite or too large fall through to that plain subtraction.
    if (std::isfinite(amount) && std::isfinite(expected) && std::abs(amount) < kExactLimit
        && std::abs(expected) < kExactLimit)
        return double(std::llround(amount * kScale) - std::llround(expected * kScale)) / kScale;
    return amount - expected;
}

bool ShiftSheetModel::balanced(double difference)
{
    // A difference that is not a number does not balance.
    return std::abs(difference) < 0.005;
}

QString ShiftSheetModel::differenceText(double d)
{
    if (balanced(d))
        return QStringLiteral("现金持平 ¥0.00");
    return (d > 0 ? QStringLiteral("多钱") : QStringLiteral("少钱")) + QStringLiteral(" ¥") + Money::text(std::abs(d));
}

Tone::Value ShiftSheetModel::differenceToneOf(double d)
{
    if (balanced(d))
        return Tone::Muted;
    return d > 0 ? Tone::Positive : Tone::Error;
}

QString ShiftSheetModel::confirmDifferenceText(double d)
{
    return QStringLiteral("实点比应交") + (d > 0 ? QStringLiteral("多") : QStringLiteral("少")) + QStringLiteral(" ¥")
           + Money::text(std::abs(d)) + QStringLiteral("，确认交班？");
}

const CurrentShift *ShiftSheetModel::_info() const
{
    if (!m_pos || !m_pos->state().shiftInfo)
        return nullptr;
    return &*m_pos->state().shiftInfo;
}

double ShiftSheetModel::_expected() const
{
    const CurrentShift *info = _info();
    if (!info || !info->summary)
        return 0.0;
    return info->summary->cashExpected.value_or(0.0);
}

bool ShiftSheetModel::_busy() const
{
    return m_submitting || (m_pos && m_pos->state().busy);
}

ShiftSheetModel::View ShiftSheetModel::view() const
{
    // The closing answer comes before the workbench state, which may by then hold no shift or a
    // new one; the cashier keeps seeing the closing figures.
    if (m_closed)
        return View::Done;
    const CurrentShift *info = _info();
    // Only a read with nothing to show counts as loading. A later read leaves the current form,
    // and what was typed into it, in place.
    if (!info && m_pos && m_pos->state().loadingShift)
        return View::Loading;
    if (!info || !info->hasActiveShift || !info->shift)
        return View::Open;
    // Reaching this means that _info() and its shift are both set. trailing(), shiftLine() and
    // submit() rely on it and dereference them without a check of their own, so the condition
    // above must not be loosened.
    return View::Close;
}

QString ShiftSheetModel::title() const
{
    switch (view()) {
    case View::Loading: return QString();
    case View::Open: return QStringLiteral("开班");
    case View::Close: return QStringLiteral("交班对账");
    case View::Done: return QStringLiteral("交班完成");
    }
    return QString();
}

QString ShiftSheetModel::trailing() const
{
    switch (view()) {
    case View::Open: return QStringLiteral("当前无在班班次");
    case View::Close: return _info()->shift->adminName + QStringLiteral(" 在班");
    default: return QString();
    }
}

QString ShiftSheetModel::confirmText() const
{
    switch (view()) {
    case View::Open: return QStringLiteral("开班");
    case View::Close: return QStringLiteral("交班");
    case View::Done: return QStringLiteral("完成");
    default: return QString();
    }
}

QString ShiftSheetModel::cancelText() const
{
    const View v = view();
    return v == View::Open || v == View::Close ? QStringLiteral("取消") : QString();
}

std::optional<double> ShiftSheetModel::amount() const
{
    // Zero passes, since a drawer may start without a float or be counted as empty; "-1" gives no
    // amount.
    const TypedAmount typed = TypedAmount::read(m_cashText);
    if (!typed.value || *typed.value < 0.0)
        return std::nullopt;
    return typed.value;
}

bool ShiftSheetModel::canConfirm() const
{
    switch (view()) {
    case View::Open:
    // An amount alone is not enough: a submission or other workbench write in progress, or an
    // earlier lost answer that blocks, keeps the button off.
    case View::Close: return amount().has_value() && !_busy() && !m_lost.blocksConfirm();
    case View::Done: return true;
    default: return false;
    }
}

QString ShiftSheetModel::shiftLine() const
{
    if (view() != View::Close)
        return QString();
    const ShiftRecord &shift = *_info()->shift;
    return QStringLiteral("班次 #%1 · 起 %2").arg(shift.id).arg(shift.startTime);
}

void ShiftSheetModel::_changed()
{
    QList<SummaryRow> rows;
    const View v = view();
    if (v == View::Close && _info()->summary)
        rows = ::summaryRows(*_info()->summary, true);
    else if (v == View::Done && m_closed->summary)
        rows = ::summaryRows(*m_closed->summary, true);
    // The rows are replaced before the signal, so whoever reacts to changed() finds figures that
    // match the new view. In the other views the list is empty, which clears the old rows.
    m_summary.rows.set(std::move(rows));
    emit changed();
}

QString ShiftSheetModel::summaryPlaceholder() const
{
    switch (view()) {
    case View::Close: return _info()->summary ? QString() : QStringLiteral("对账数据加载中…");
    case View::Done: return m_closed->summary ? QString() : QStringLiteral("本班已结束");
    default: return QString();
    }
}

QString ShiftSheetModel::cashCaption() const
{
    switch (view()) {
    case View::Open: return QStringLiteral("期初备用金");
    case View::Close: return QStringLiteral("实点现金（抽屉里数出来的钱）");
    default: return QString();
    }
}

void ShiftSheetModel::setCashText(const QString &text)
{
    if (SheetWrite::setText(m_cashText, text))
        _changed();
}

QString ShiftSheetModel::cashError() const
{
    const View v = view();
    if ((v != View::Open && v != View::Close) || m_cashText.trimmed().isEmpty())
        return QString();
    const TypedAmount typed = TypedAmount::read(m_cashText);
    // An infinite amount may come without a value to compare, so its sign is taken from the text.
    // It is then reported as negative rather than as unreadable.
    const bool negative =
        typed.value ? *typed.value < 0.0 : typed.infinite && m_cashText.trimmed().startsWith(QLatin1Char('-'));
    if (negative)
        return v == View::Open ? QStringLiteral("备用金不能为负") : QStringLiteral("实点现金不能为负");
    if (!typed.value)
        return QStringLiteral("请输入正确的金额");
    return QString();
}

QString ShiftSheetModel::expectedLine() const
{
    const CurrentShift *info = _info();
    if (view() != View::Close || !info || !info->summary || !info->summary->cashExpected)
        return QString();
    return QStringLiteral("应交现金 ¥") + Money::text(*info->summary->cashExpected);
}

QString ShiftSheetModel::differenceLine() const
{
    const std::optional<double> typed = amount();
    if (view() != View::Close || !typed)
        return QString();
    return differenceText(difference(*typed, _expected()));
}

Tone::Value ShiftSheetModel::differenceTone() const
{
    const std::optional<double> typed = amount();
    if (view() != View::Close || !typed)
        return Tone::Plain;
    return differenceToneOf(difference(*typed, _expected()));
}

QString ShiftSheetModel::notesCaption() const
{
    switch (view()) {
    case View::Open: return QStringLiteral("备注（选填）");
    case View::Close: return QStringLiteral("交班备注（选填）");
    default: return QString();
    }
}

QString ShiftSheetModel::notesHint() const
{
    switch (view()) {
    case View::Open: return QStringLiteral("如：早班 张三");
    case View::Close: return QStringLiteral("如：差异为客户抹零");
    default: return QString();
    }
}

void ShiftSheetModel::setNotesText(const QString &text)
{
    if (SheetWrite::setText(m_notesText, text))
        _changed();
}

QString ShiftSheetModel::footNote() const
{
    if (view() != View::Open)
        return QString();
    return QStringLiteral("开班后本班所有收款都计入交班对账；没有备用金填 0 即可。");
}

QString ShiftSheetModel::notice() const
{
    if (view() == View::Done)
        return m_doneNote;
    return view() == View::Open || view() == View::Close ? m_lost.notice() : QString();
}

std::optional<QString> ShiftSheetModel::_notesOrNull() const
{
    const QString trimmed = m_notesText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void ShiftSheetModel::start()
{
    if (m_pos)
        launchTask(m_pos->shift().loadShift(), QStringLiteral("shift sheet: read the shift"));
}

void ShiftSheetModel::confirm()
{
    launchTask(submit(), QStringLiteral("shift sheet: confirm"));
}

QCoro::Task<> ShiftSheetModel::submit()
{
    // Checked again here because a call can arrive without the button being enabled, for instance
    // a second tap while the first submission still runs.
    if (!canConfirm())
        co_return;
    switch (view()) {
    case View::Open: co_await _open(); break;
    case View::Close: co_await _close(*_info()->shift); break;
    case View::Done: emit closeRequested(); break;
    case View::Loading: break;
    }
}

QCoro::Task<> ShiftSheetModel::_open()
{
    const Guard run(this);
    const QPointer<PosNotifier> pos = m_pos;
    const std::optional<double> cash = amount();
    if (!pos || !cash)
        co_return;
    m_submitting = true;
    m_lost = LostAnswer(QStringLiteral("开班"), kShiftsShown);
    _changed();
    // Compared with the count after the call: a higher or otherwise changed number means the write
    // got no answer, an equal one that it was refused.
    const quint64 unanswered = pos->unansweredWrites();
    const std::optional<bool> opened = co_await run(pos->shift().openShift(_notesOrNull(), *cash));
    // No result at all is not the same as false, a failed opening. The guarded wait gave nothing
    // back, so the coroutine ends without touching a member.
    if (!opened)
        co_return;
    if (!*opened && pos) {
        if (!co_await run(_recheck(pos->unansweredWrites() != unanswered, 0)))
            co_return;
    }
    m_submitting = false;
    // Typed for this form: a form of another kind starts empty.
    if (*opened || view() != View::Open) {
        // When the opening failed and the opening form is still shown, the texts stay, so the
        // cashier can try again without typing them anew.
        m_cashText.clear();
        m_notesText.clear();
    }
    _changed();
}

// The shift is taken by value: the waits below may see the workbench state replaced, and a
// reference into it would dangle. The id sent and rechecked stays that of the shift the cashier
// confirmed.
QCoro::Task<> ShiftSheetModel::_close(ShiftRecord shift)
{
    const Guard run(this);
    const QPointer<PosNotifier> pos = m_pos;
    const std::optional<double> cash = amount();
    if (!pos || !cash)
        co_return;
    // Set before the question is asked, so canConfirm() stays false while the dialog is open.
    m_submitting = true;
    _changed();
    // The expected cash as the workbench holds it now, not as it was when the form was drawn.
    const double d = difference(*cash, _expected());
    if (!balanced(d)) {
        ConfirmOptions options;
        options.confirmText = QStringLiteral("确认交班");
        options.cancelText = QStringLiteral("再数一遍");
        const QString title = QStringLiteral("现金差异未平");
        const QString message = confirmDifferenceText(d);
        const std::optional<bool> confirmed = co_await run(showConfirmDialog(title, message, options));
        if (!confirmed)
            co_return;
        // Counting again sends nothing and keeps the typed amount and notes for correction.
        if (!*confirmed || !pos) {
            m_submitting = false;
            _changed();
            co_return;
        }
    }
    m_lost = LostAnswer(QStringLiteral("交班"), kShiftsShown);
    const quint64 unanswered = pos->unansweredWrites();
    // The outer optional is empty when the guarded wait gave no result, the inner one when the
    // shift was not closed. Only the second case leads to a recheck.
    const std::optional<std::optional<CurrentShift>> answer =
        co_await run(pos->shift().closeShift(_notesOrNull(), shift.id, *cash));
    if (!answer)
        co_return;
    if (*answer) {
        m_closed = *answer;
    } else if (pos) {
        if (!co_await run(_recheck(pos->unansweredWrites() != unanswered, shift.id)))
            co_return;
    }
    m_submitting = false;
    // Reached when the handover was refused and the read shows no open shift. The counted cash
    // must not slip into the opening form as its float.
    if (view() == View::Open) {
        m_cashText.clear();
        m_notesText.clear();
    }
    _changed();
}

QCoro::Task<> ShiftSheetModel::_recheck(bool unanswered, qint64 closedId)
{
    // The shift read again waits on the sheet and the workbench; the closed shift's figures after
    // it, on the sheet alone.
    const Guard run(this);
    PosNotifier *const pos = m_pos;
    if (unanswered) {
        m_lost.reading();
        _changed();
    }
    if (!pos)
        co_return;
    const Guard readAgain = Guard(run).watch(pos);
    const std::optional<bool> read = co_await readAgain(pos->shift().readShiftAgain());
    if (!read)
        co_return;
    // After a refusal the read alone is enough, as the sheet follows the workbench state; the
    // notices below are for a lost answer.
    if (!unanswered)
        co_return;
    if (!*read) {
        m_lost.unread();
        co_return;
    }
    // Fetched only after the read, because the pointer leads into the workbench state that the
    // read may replace. For the same reason it is not used after the next wait.
    const CurrentShift *info = _info();
    const bool open = info && info->hasActiveShift && info->shift;
    if (closedId == 0) {
        // An opening: a shift open now is the one just opened.
        if (!open) {
            m_lost.redrawn();
            co_return;
        }
        m_lost.clear();
        SnackBarService::instance()->show(m_lost.doneText());
        co_return;
    }
    // With closedId 41, an open shift 41 means the handover did not happen. No open shift, or an
    // open shift 42, means that it did.
    if (open && info->shift->id == closedId) {
        m_lost.redrawn();
        co_return;
    }
    // The shift is no longer open: it was handed over. Its final figures show where the day's
    // report lists it.
    m_lost.clear();
    CurrentShift closed;
    // The record only adds detail. Without it the sheet still goes to the closing view, and as
    // closed.summary stays empty either way, summaryPlaceholder() fills the place of the figures.
    const std::optional<std::optional<ShiftRecord>> record = co_await run(pos->shift().closedShift(closedId));
    if (!record)
        co_return;
    QString found;
    if (*record) {
        closed.shift = *record;
        found = QStringLiteral("，现金差异 %1 元").arg(Money::text((*record)->cashDifference));
    }
    // This switches view() to Done. The note is set before the next wait, and _close() calls
    // _changed() after the return, so both are drawn together.
    m_closed = closed;
    // Said in the closing view too: it stays up while the cashier reads it.
    m_doneNote = m_lost.doneText(found);
    SnackBarService::instance()->show(m_doneNote);
}

QCoro::Task<> showShiftSheet(PosNotifier *pos)
{
    auto *model = new ShiftSheetModel(pos);
    // The read is started but not awaited, so the sheet opens without waiting for the back-end.
    model->start();
    co_await DialogService::instance()->openSheet<bool>(model);
}
