#pragma once

#include "features/checkout/barcode_scanner.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class Clock;
class ClockTimer;

// The camera page that reads the customer's WeChat payment code: the scan window, the choice of
// code among what the scanner detects, the hint for codes that are not payment codes (at most
// once every 3 s, for 3 s, timed on the monotonic clock), the torch, and the error view when the
// camera cannot be opened (as on a desk without one).
class CameraScanPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showWechatCameraScan")
    CANTEEN_SHEET("CameraScanPage")
    Q_PROPERTY(QRectF windowRect READ windowRect NOTIFY windowChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY changed)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY changed)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY changed)
    Q_PROPERTY(QString torchTooltip READ torchTooltip NOTIFY changed)

public:
    static constexpr qint64 kHintMs = 3000;

    // Takes the scanner over (it goes with the model). clock: null for the desk's own clock.
    CameraScanPageController(BarcodeScanner *scanner, Clock *clock = nullptr, QObject *parent = nullptr);
    ~CameraScanPageController() override;

    // The scan window in a view of that size: 420 wide above 520, else 0.78 of the width; a
    // third of that (÷ 3.1) high; centred at half the width and 0.45 of the height.
    static QRectF windowFor(const QSizeF &viewSize);
    // A whole value of 16 to 24 ASCII digits.
    static bool isPaymentCode(const QString &text);

    QRectF windowRect() const { return m_window; }
    QString hint() const { return m_hint; }
    bool starting() const { return m_starting; }
    bool hasError() const { return m_error.has_value(); }
    QString errorDetail() const { return m_error.value_or(QString()); }
    bool torchOn() const;
    bool torchAvailable() const;
    QString torchTooltip() const { return torchOn() ? QStringLiteral("关手电筒") : QStringLiteral("开手电筒"); }
    bool handled() const { return m_handled; }

    // The page's size (and so the window) changed.
    Q_INVOKABLE void setViewSize(qreal width, qreal height);
    Q_INVOKABLE void setVideoSink(QObject *sink);
    Q_INVOKABLE void start();
    Q_INVOKABLE void toggleTorch();
    Q_INVOKABLE void focusAt(qreal x, qreal y);
    // The page closed (in any way): the hint timer stops and the scanner is released.
    Q_INVOKABLE void close();

    // One batch of detected texts from the scanner.
    void onDetect(const QStringList &texts);

signals:
    void changed();
    void windowChanged();
    // A payment code was accepted and the scanner has stopped: the page closes with it.
    void accepted(const QString &code);

private:
    void _showHint();
    void _onStopped();

    BarcodeScanner *m_scanner;
    Clock *m_clock;
    ClockTimer *m_hintTimer;
    QSizeF m_viewSize;
    QRectF m_window;
    bool m_open = true;
    bool m_handled = false;
    bool m_starting = false;
    std::optional<QString> m_error;
    QString m_hint;
    // Monotonic ms; far in the past at first.
    std::optional<qint64> m_lastHintAtMs;
    std::optional<QString> m_acceptedCode;
};

// Opens the camera page full screen; the accepted payment code, or none when closed without one.
QCoro::Task<std::optional<QString>> showWechatCameraScan();
