/*
 * Shows one WeChat payment code and follows its payment until the sheet closes. A repeating timer
 * launches poll(), which moves the stage from pending to success or expired, and the display
 * getters derive their texts from that stage and from m_notice. refresh() reads the payment once
 * more and asks for the sheet to close with "refresh" only when the old code is known to be
 * unpaid. showWechatQrSheet() opens the sheet, stops its polling afterwards and turns the closing
 * text into a result.
 */
#include "features/checkout/wechat_qr_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/in_flight.h"
#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/utils/money.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "ui/dialog_service.h"

#include <QImage>

#include <chrono>

namespace {

const QString kOldCodeUnknown =
    QStringLiteral("读不到这张码的付款状态，先不换码：顾客可能正在付款，请稍后再点「换一张码」");

} // namespace

std::optional<QByteArray> WechatQrSheetModel::decodeImage(const QString &qrImage)
{
    const qsizetype comma = qrImage.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(qrImage.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Valid Base64 is not enough: the bytes must also load as an image. Otherwise codeKind() would
    // choose the image and never fall back to the link.
    if (!decoded || decoded.decoded.isEmpty() || QImage::fromData(decoded.decoded).isNull())
        return std::nullopt;
    return decoded.decoded;
}

WechatQrSheetModel::WechatQrSheetModel(PosNotifier *pos, WechatScanPay pay, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_pay(std::move(pay))
    , m_clock(clock ? clock : appClock())
    , m_timer(m_clock->createTimer(this))
{
    if (const auto image = decodeImage(m_pay.qrImage))
        m_imageSource = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image->toBase64());
    m_timer->setSingleShot(false);
    connect(m_timer, &ClockTimer::timeout, this, &WechatQrSheetModel::tick);
    m_timer->start(std::chrono::milliseconds(kPollIntervalMs));
}

WechatQrSheetModel::~WechatQrSheetModel() = default;

QString WechatQrSheetModel::title() const
{
    return m_stage == Stage::Success ? QStringLiteral("已到账") : QStringLiteral("微信扫码收款");
}

QString WechatQrSheetModel::headerIcon() const
{
    return m_stage == Stage::Success ? QStringLiteral("check_circle") : QStringLiteral("qr_code");
}

QString WechatQrSheetModel::amountText() const
{
    return Money::markedText(m_pay.amount);
}

WechatQrSheetModel::CodeKind WechatQrSheetModel::codeKind() const
{
    // The stage is tested before the code, so a paid or expired sheet no longer offers anything to
    // scan.
    if (m_stage == Stage::Success)
        return CodeKind::PaidMark;
    if (m_stage == Stage::Expired)
        return CodeKind::ExpiredMark;
    if (!m_imageSource.isEmpty())
        return CodeKind::Image;
    if (!m_pay.codeUrl.isEmpty())
        return CodeKind::Link;
    return CodeKind::Missing;
}

QString WechatQrSheetModel::statusLine() const
{
    // A notice outranks the expiry text, so a refused change of code is explained on an expired
    // sheet too. Success outranks the notice, which _paid() does not clear.
    if (!m_notice.isEmpty() && m_stage != Stage::Success)
        return m_notice;
    if (m_stage == Stage::Success)
        return QStringLiteral("顾客已付款，这一笔已记入收款。别忘了点「结账」释放桌台。");
    if (m_stage == Stage::Expired)
        return QStringLiteral("等待超时，这笔收款还没到账。可换一张新的收款码。");
    return QStringLiteral("请让顾客用微信扫上面二维码付款，到账后本窗口会自动提示");
}

Tone::Value WechatQrSheetModel::statusTone() const
{
    // Tests in the same order as statusLine(), so the tone matches the text shown.
    if (!m_notice.isEmpty() && m_stage != Stage::Success)
        return Tone::Error;
    if (m_stage == Stage::Success)
        return Tone::Plain;
    return m_stage == Stage::Expired ? Tone::Error : Tone::Muted;
}

QString WechatQrSheetModel::mainText() const
{
    return m_stage == Stage::Success ? QStringLiteral("好，知道了") : QStringLiteral("关闭");
}

QString WechatQrSheetModel::refreshText() const
{
    return m_stage == Stage::Success ? QString() : QStringLiteral("换一张码");
}

QString WechatQrSheetModel::mainResult() const
{
    return m_stage == Stage::Success ? QStringLiteral("success") : QStringLiteral("closed");
}

bool WechatQrSheetModel::polling() const
{
    return m_timer->isActive();
}

void WechatQrSheetModel::requestRefresh()
{
    launchTask(refresh(), QStringLiteral("QR payment refresh"));
}

void WechatQrSheetModel::close()
{
    m_open = false;
    m_timer->stop();
}

void WechatQrSheetModel::tick()
{
    if (m_open && m_stage != Stage::Success)
        launchTask(poll(), QStringLiteral("QR payment poll"));
}

void WechatQrSheetModel::_paid()
{
    m_timer->stop();
    m_stage = Stage::Success;
    emit changed();
}

QCoro::Task<> WechatQrSheetModel::poll()
{
    if (!m_open || m_stage == Stage::Success || !m_pos)
        co_return;
    const qint64 now = m_clock->monotonicMs();
    // The window opens at the first poll, not at construction. With a first poll at 10000 ms, a
    // poll at 310000 still asks and one at 310001 expires the code.
    if (!m_startedAtMs)
        m_startedAtMs = now;
    if (now - *m_startedAtMs > kWindowMs) {
        // No timed poll follows expiry; a later payment is noticed by a query already out or by
        // refresh().
        m_timer->stop();
        if (m_stage != Stage::Expired) {
            m_stage = Stage::Expired;
            emit changed();
        }
        co_return;
    }
    // Tested after the window, so a slow query does not delay the expiry.
    if (m_queryInFlight)
        co_return;
    const Guard run(this);
    std::optional<WechatScanPayStatus> answer;
    {
        // The inner block limits the in-flight mark to the query itself, so the next tick may ask
        // again.
        const InFlight<WechatQrSheetModel> reading(this, &WechatQrSheetModel::m_queryInFlight);
        answer = co_await run(m_pos->payments().queryWechatScanPay(m_pay.payRecordId));
    }
    if (!answer)
        co_return;
    // Also after the code ran out: the money is in.
    if (m_open && m_stage != Stage::Success && answer->isSuccess())
        _paid();
}

QCoro::Task<> WechatQrSheetModel::refresh()
{
    if (!m_open || m_refreshing || m_stage == Stage::Success || !m_pos)
        co_return;
    const Guard run(this);
    // Blocks a second refresh while the read is out. poll() does not look at this flag, so it can
    // still report the payment meanwhile.
    m_refreshing = true;
    m_notice.clear();
    emit changed();
    std::optional<std::optional<WechatScanPayStatus>> read;
    try {
        read = co_await run(m_pos->payments().readWechatScanPay(m_pay.payRecordId));
    } catch (...) {
        // The error passes on; the flag is cleared only on a sheet still there.
        if (run.holds()) {
            m_refreshing = false;
            emit changed();
        }
        throw;
    }
    // An empty outer optional means the sheet is gone, so not even the flag is reset. An empty
    // inner one means the status could not be read, and it ends in the notice below.
    if (!read)
        co_return;
    const std::optional<WechatScanPayStatus> &answer = *read;
    m_refreshing = false;
    // The sheet was closed during the read, so no second close is requested.
    if (!m_open) {
        emit changed();
        co_return;
    }
    // A poll may have recorded the payment during this read; then only the change of m_refreshing
    // is left to announce.
    if ((answer && answer->isSuccess()) || m_stage == Stage::Success) {
        if (m_stage != Stage::Success)
            _paid();
        else
            emit changed();
        co_return;
    }
    // A new code only once the old one is known to be unpaid: otherwise two could be live.
    const QString old = answer ? answer->payRecordStatus : QString();
    // Only these four statuses count as unpaid. Any other status, or a read without an answer,
    // keeps the old code.
    const bool unpaid = old == QLatin1String("pending") || old == QLatin1String("failed")
                        || old == QLatin1String("closed") || old == QLatin1String("not_found");
    if (!unpaid) {
        m_notice = kOldCodeUnknown;
        emit changed();
        co_return;
    }
    emit changed();
    // The model creates no new code itself; the result reaches the opener as
    // WechatQrResult::Refresh.
    emit closeRequested(QStringLiteral("refresh"));
}

QCoro::Task<WechatQrResult> showWechatQrSheet(PosNotifier *pos, WechatScanPay pay)
{
    auto *model = new WechatQrSheetModel(pos, std::move(pay));
    // The model may be deleted while the sheet is open, so it is reached through a guarded pointer
    // afterwards.
    QPointer<WechatQrSheetModel> sheet(model);
    const std::optional<QString> answer = co_await DialogService::instance()->openSheet<QString>(model);
    // Its loop ends with the sheet, also where the model outlives it (a scripted answer).
    if (sheet)
        sheet->close();
    const QString result = answer.value_or(QString());
    if (result == QLatin1String("success"))
        co_return WechatQrResult::Success;
    if (result == QLatin1String("refresh"))
        co_return WechatQrResult::Refresh;
    co_return WechatQrResult::Closed;
}
