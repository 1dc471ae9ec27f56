/*
 * Runs one camera scan, from opening the scanner to handing over a single payment code. Detected
 * batches reach onDetect, which either shows a passing hint or keeps the first matching code and
 * stops the scanner; _onStopped then emits accepted. Two flags guard this path: m_handled blocks
 * further codes after a match, and m_open silences everything after close. showWechatCameraScan
 * puts the controller in a sheet and returns the code, or none.
 */
#include "features/checkout/camera_scan_page_controller.h"

#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "features/checkout/camera_plugin_scanner.h"
#include "ui/dialog_service.h"

#include <QRegularExpression>

#include <chrono>

CameraScanPageController::CameraScanPageController(BarcodeScanner *scanner, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_scanner(scanner)
    , m_clock(clock ? clock : appClock())
    , m_hintTimer(m_clock->createTimer(this))
{
    // The controller takes ownership, so the scanner is destroyed with it; it must not be null.
    m_scanner->setParent(this);
    connect(m_scanner, &BarcodeScanner::detected, this, &CameraScanPageController::onDetect);
    connect(m_scanner, &BarcodeScanner::torchChanged, this, &CameraScanPageController::changed);
    connect(m_scanner, &BarcodeScanner::running, this, [this] {
        m_starting = false;
        emit changed();
    });
    connect(m_scanner, &BarcodeScanner::stopped, this, &CameraScanPageController::_onStopped);
    connect(m_scanner, &BarcodeScanner::failed, this, [this](const QString &code, const QString &message) {
        m_starting = false;
        // The code stands in when there is no message, as with "ScannerUnavailable", which comes
        // with an empty one.
        m_error = message.isEmpty() ? code : message;
        emit changed();
    });
    connect(m_hintTimer, &ClockTimer::timeout, this, [this] {
        if (!m_open)
            return;
        m_hint.clear();
        emit changed();
    });
}

CameraScanPageController::~CameraScanPageController() = default;

QRectF CameraScanPageController::windowFor(const QSizeF &viewSize)
{
    const double w = viewSize.width();
    const double h = viewSize.height();
    // Above 520 wide the window has a fixed width, otherwise a share of the view. A 1000 × 800
    // view gives 420 × about 135.5 at x 290, y about 292.3; a 400 wide view gives a width of 312.
    // The centre lies at 45% of the height, slightly above the middle.
    const double width = w > 520 ? 420 : 0.78 * w;
    const double height = width / 3.1;
    return {w / 2 - width / 2, 0.45 * h - height / 2, width, height};
}

bool CameraScanPageController::isPaymentCode(const QString &text)
{
    // The whole text must be 16 to 24 ASCII digits: 18 digits pass, a 13-digit product barcode
    // does not. Spaces fail too, so onDetect trims first.
    static const QRegularExpression code(QStringLiteral("^[0-9]{16,24}$"));
    return code.match(text).hasMatch();
}

bool CameraScanPageController::torchOn() const
{
    return m_scanner->torch() == BarcodeScanner::Torch::On;
}

bool CameraScanPageController::torchAvailable() const
{
    return m_scanner->torch() != BarcodeScanner::Torch::Unavailable;
}

void CameraScanPageController::setViewSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    m_window = windowFor(size);
    m_scanner->setScanWindow(m_window, m_viewSize);
    emit windowChanged();
}

void CameraScanPageController::setVideoSink(QObject *sink)
{
    m_scanner->setVideoSink(sink);
}

void CameraScanPageController::start()
{
    // Starting again after a failure is allowed and clears the old error; after a match or close()
    // it does nothing.
    if (!m_open || m_handled)
        return;
    m_starting = true;
    m_error.reset();
    emit changed();
    m_scanner->start();
}

void CameraScanPageController::toggleTorch()
{
    if (torchAvailable())
        m_scanner->toggleTorch();
}

void CameraScanPageController::focusAt(qreal x, qreal y)
{
    // The point is relative to the last size given to setViewSize, so that call has to come first.
    m_scanner->focusAt(QPointF(x, y), m_viewSize);
}

void CameraScanPageController::close()
{
    if (!m_open)
        return;
    // Cleared before the scanner stops, because stopped() may arrive inside stop(); _onStopped
    // then sees a closed page and emits nothing, even if a code was already kept.
    m_open = false;
    m_hintTimer->stop();
    m_scanner->stop();
    m_scanner->setVideoSink(nullptr);
}

void CameraScanPageController::onDetect(const QStringList &texts)
{
    if (m_handled || !m_open)
        return;
    for (const QString &raw : texts) {
        const QString text = raw.trimmed();
        if (text.isEmpty())
            continue;
        if (isPaymentCode(text)) {
            // Both are set before stop() for the same reason: _onStopped may run during that call
            // and needs the code.
            m_handled = true;
            m_acceptedCode = text;
            // The page closes once the scanner has stopped.
            m_scanner->stop();
            return;
        }
        _showHint();
    }
}

void CameraScanPageController::_onStopped()
{
    if (m_open && m_acceptedCode)
        emit accepted(*m_acceptedCode);
}

void CameraScanPageController::_showHint()
{
    const qint64 now = m_clock->monotonicMs();
    // While a hint is fresh, further wrong codes neither restart its timer nor signal a change, so
    // a code held in view cannot keep it up without a break.
    if (m_lastHintAtMs && now - *m_lastHintAtMs < kHintMs)
        return;
    m_lastHintAtMs = now;
    m_hintTimer->stop();
    m_hintTimer->start(std::chrono::milliseconds(kHintMs));
    m_hint = QStringLiteral("扫到的不是付款码，请对准顾客微信「收付款」页上方的条形码");
    emit changed();
}

QCoro::Task<std::optional<QString>> showWechatCameraScan()
{
    auto *model = new CameraScanPageController(new CameraPluginScanner);
    // The sheet may delete the model before the co_await returns, so it is reached through a
    // QPointer afterwards, not through the raw pointer.
    QPointer<CameraScanPageController> sheet(model);
    const std::optional<QString> answer = co_await DialogService::instance()->openSheet<QString>(model);
    // Its loop ends with the sheet, also where the model outlives it (a scripted answer).
    if (sheet)
        sheet->close();
    if (!answer || answer->isEmpty())
        co_return std::nullopt;
    co_return answer;
}
