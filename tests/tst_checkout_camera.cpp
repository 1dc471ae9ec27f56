// The camera page's rules without a camera: the scan window, the choice of code, the hint
// throttle on the driven clock, the frame cropped to the window, and Code 128 decoding proven on
// pictures made here.

#include "manual_clock.h"

#include "camera/payment_code_decoder.h"
#include "features/checkout/camera_plugin_scanner.h"
#include "features/checkout/camera_scan_page_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

// A scanner that reports what the test says; stop() finishes when the test says so.
class ScriptedScanner : public BarcodeScanner
{
public:
    using BarcodeScanner::BarcodeScanner;

    // Only the flag changes here. running() is not emitted, so the page stays in its starting
    // state until the test emits the signal itself.
    void start() override { active = true; }
    // Counts the call and leaves stopped() to the test, which makes the gap between asking for a
    // stop and its completion visible.
    void stop() override
    {
        ++stops;
        active = false;
    }
    bool isActive() const override { return active; }
    // Keeps the rectangle alone, for comparison with the page's own windowRect().
    void setScanWindow(const QRectF &w, const QSizeF &) override { window = w; }
    void setVideoSink(QObject *) override {}
    Torch torch() const override { return torchState; }
    // Anything but On becomes On, including Unavailable. The last check in torch() depends on
    // that: a toggle passed through by the page would show up as a changed state.
    void toggleTorch() override
    {
        torchState = torchState == Torch::On ? Torch::Off : Torch::On;
        emit torchChanged();
    }
    void focusAt(const QPointF &, const QSizeF &) override {}

    bool active = false;
    int stops = 0;
    QRectF window;
    Torch torchState = Torch::Off;
};

// A Code 128 barcode of the text, black on white with a quiet zone.
QImage barcode(const std::string &text, int width = 600, int height = 160)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).encode(text, width, height);
    // The size comes from the matrix the writer returned, not from the requested width and height.
    // The extra 40 pixels leave a 20 pixel margin on each side, matching the offset in setPixel
    // below.
    QImage image(bits.width() + 40, bits.height() + 40, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised pixels, and the loop writes only the black ones, so the
    // white bars and the quiet zone come from this fill.
    image.fill(Qt::white);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.get(x, y))
                image.setPixel(x + 20, y + 20, qRgb(0, 0, 0));
    return image;
}

// The tests compare the whole text, so a change of wording on the page has to be made here too.
const QString kHint = QStringLiteral("扫到的不是付款码，请对准顾客微信「收付款」页上方的条形码");

} // namespace

// Each test builds its own page, and where it needs them its own clock and scripted scanner, so no
// state passes from one slot to the next. A slot ending in _data supplies the rows for the slot of
// the same name. The clock is declared before the page so that it outlives it.
class CheckoutCameraTest : public QObject
{
    Q_OBJECT
private slots:
    void scanWindow_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("width");
        QTest::addColumn<QPointF>("centre");
        // The centre lies halfway across and 45% of the way down: 0.45 × 700 = 315.
        QTest::newRow("1000 × 700") << QSizeF(1000, 700) << 420.0 << QPointF(500, 315);
        // Narrow views get 78% of their width: 0.78 × 400 = 312.
        QTest::newRow("400 wide") << QSizeF(400, 700) << 312.0 << QPointF(200, 315);
        // The limit itself still counts as narrow, 0.78 × 520 = 405.6; one pixel more, in the next
        // row, jumps to the fixed 420.
        QTest::newRow("exactly 520 wide") << QSizeF(520, 700) << 405.6 << QPointF(260, 315);
        QTest::newRow("just above 520") << QSizeF(521, 700) << 420.0 << QPointF(260.5, 315);
    }
    void scanWindow()
    {
        QFETCH(QSizeF, view);
        QFETCH(double, width);
        QFETCH(QPointF, centre);
        const QRectF window = CameraScanPageController::windowFor(view);
        QCOMPARE(window.width(), width);
        // A width of 420 gives a height of about 135.48. QCOMPARE allows for rounding in doubles,
        // so the quotient needs no tolerance of its own.
        QCOMPARE(window.height(), width / 3.1);
        QCOMPARE(window.center(), centre);

        ManualClock clock;
        auto *scanner = new ScriptedScanner;
        CameraScanPageController page(scanner, &clock);
        page.setViewSize(view.width(), view.height());
        QCOMPARE(page.windowRect(), window);
        QCOMPARE(scanner->window, window); // the scanner detects in the same window
    }

    void paymentCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // The accepted length runs from 16 to 24 digits; the rows sit on both sides of each limit.
        QTest::newRow("15 digits") << QString(15, '1') << false;
        QTest::newRow("16 digits") << QString(16, '1') << true;
        QTest::newRow("18 digits") << QStringLiteral("134567890123456789") << true;
        QTest::newRow("24 digits") << QString(24, '2') << true;
        QTest::newRow("25 digits") << QString(25, '2') << false;
        // The link is 24 characters long, so its length would pass and only its characters rule it
        // out.
        QTest::newRow("a QR code's link") << QStringLiteral("https://u.wechat.com/abc") << false;
        // These 17 characters are of an allowed length and count as digits in Unicode, so a check
        // with QChar::isDigit() would let them through. Only ASCII digits may pass.
        QTest::newRow("full-width digits") << QStringLiteral("１３４５６７８９０１２３４５６７８") << false;
    }
    void paymentCode()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(CameraScanPageController::isPaymentCode(text), accepted);
    }

    // The first payment code of a batch is taken once the scanner has stopped; wrong codes
    // before it show the hint; anything detected later is ignored.
    void detection()
    {
        ManualClock clock;
        auto *scanner = new ScriptedScanner;
        CameraScanPageController page(scanner, &clock);
        QSignalSpy accepted(&page, &CameraScanPageController::accepted);
        page.start();
        QVERIFY(page.starting());
        emit scanner->running();
        QVERIFY(!page.starting());

        // The batch holds a blank text, a link, a payment code with spaces around it and a second
        // valid code. The third entry must win, which shows that order decides and that spaces are
        // trimmed before the check.
        page.onDetect({QStringLiteral("  "), QStringLiteral("https://u.wechat.com/abc"),
                       QStringLiteral(" 134567890123456789 "), QStringLiteral("999999999999999999")});
        QCOMPARE(page.hint(), kHint);
        QVERIFY(page.handled());
        QCOMPARE(scanner->stops, 1);
        QCOMPARE(accepted.size(), 0); // not before the scanner has stopped
        // A valid code on its own, so only the handled state can turn it away. The stop count
        // below stays at 1 because it must not stop the scanner again.
        page.onDetect({QStringLiteral("111111111111111111")});
        emit scanner->stopped();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted.at(0).at(0).toString(), "134567890123456789");
        QCOMPARE(scanner->stops, 1);
    }

    void hintThrottle()
    {
        ManualClock clock;
        auto *scanner = new ScriptedScanner;
        CameraScanPageController page(scanner, &clock);
        QSignalSpy changes(&page, &CameraScanPageController::changed);
        page.onDetect({QStringLiteral("12345")}); // 0 s
        QCOMPARE(page.hint(), kHint);
        // The baseline is taken after the hint has appeared; an unchanged count later means that
        // the repeat caused no changed() signal.
        const int shown = changes.size();
        clock.advance(2900); // 2.9 s: seen again, not shown again
        page.onDetect({QStringLiteral("12345")});
        QCOMPARE(changes.size(), shown);
        // 2900 + 100 = 3000 ms since the first detection. The repeat at 2.9 s must not have
        // extended the hint, or it would still be showing.
        clock.advance(100); // 3.0 s: the first one ends ...
        QCOMPARE(page.hint(), QString());
        page.onDetect({QStringLiteral("12345")}); // ... and a new one may show
        QCOMPARE(page.hint(), kHint);
        clock.advance(2999);
        QCOMPARE(page.hint(), kHint);
        clock.advance(1);
        QCOMPARE(page.hint(), QString());
        // Closing stops the hint timer.
        page.onDetect({QStringLiteral("12345")});
        // The hint text stays after closing, since the timer that would clear it no longer runs;
        // the empty timer count confirms it.
        page.close();
        clock.advance(3000);
        QCOMPARE(page.hint(), kHint);
        QCOMPARE(clock.activeTimers(), 0);
    }

    void torch()
    {
        ManualClock clock;
        auto *scanner = new ScriptedScanner;
        CameraScanPageController page(scanner, &clock);
        QVERIFY(!page.torchOn());
        QCOMPARE(page.torchTooltip(), "开手电筒");
        page.toggleTorch();
        QVERIFY(page.torchOn());
        QCOMPARE(page.torchTooltip(), "关手电筒");
        // Set directly, without torchChanged(), so the page has to ask the scanner for its current
        // state to notice it.
        scanner->torchState = BarcodeScanner::Torch::Unavailable;
        QVERIFY(!page.torchAvailable());
        page.toggleTorch();
        QCOMPARE(scanner->torchState, BarcodeScanner::Torch::Unavailable);
    }

    void scannerErrors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("with a message") << "CameraError"
                                        << "设备忙"
                                        << "设备忙";
        // With an empty message the code stands in as the detail, so the error view has something
        // to show.
        QTest::newRow("only a code") << "NoCamera"
                                     << ""
                                     << "NoCamera";
    }
    void scannerErrors()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        ManualClock clock;
        auto *scanner = new ScriptedScanner;
        CameraScanPageController page(scanner, &clock);
        page.start();
        emit scanner->failed(code, message);
        QVERIFY(page.hasError());
        QVERIFY(!page.starting());
        QCOMPARE(page.errorDetail(), detail);
    }

    // This machine has no camera: the real scanner says so instead of hanging.
    void noCameraHere()
    {
        CameraScanPageController page(new CameraPluginScanner);
        page.start();
        // The failure may arrive through the event loop, so the check is repeated until it holds
        // or the wait runs out.
        QTRY_VERIFY(page.hasError());
        QCOMPARE(page.errorDetail(), "NoCamera");
    }

    // The scanner comes from a plugin loaded when the camera page first opens. One that cannot be
    // loaded gives the error view and a line in the log, never a crash or a page left waiting;
    // closing the page still ends it.
    void pluginThatCannotBeLoaded_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/libcanteen_camera.so") << "not found";
        const QDir libraries(QLibraryInfo::path(QLibraryInfo::LibrariesPath));
        const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath));
        // A real shared library that carries no Qt plugin metadata, so the file is found but
        // refused.
        QTest::newRow("not a Qt plugin") << libraries.filePath(QStringLiteral("libQt6Core.so.6")) << "not a Qt plugin";
        // A valid Qt plugin of the wrong kind: it gets past the metadata check and must be refused
        // by the scanner's own test.
        QTest::newRow("another kind of Qt plugin")
            << plugins.filePath(QStringLiteral("imageformats/libqgif.so")) << "is not the desk's camera plugin";
    }
    void pluginThatCannotBeLoaded()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // The setting is static and shared by all scanners, so it is made before this one starts.
        CameraPluginScanner::setPluginFile(file);
        // A failed QVERIFY or QCOMPARE returns from the slot at once; the guard resets the file on
        // that path too, so that later tests are not affected.
        const auto restore = qScopeGuard([] { CameraPluginScanner::setPluginFile(QString()); });
        // Has to be registered before start() logs the warning. The test also fails if no matching
        // message comes, so this line checks the log as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the camera scanner cannot be loaded: .*")
                                                              + QRegularExpression::escape(reason)));
        auto *scanner = new CameraPluginScanner;
        CameraScanPageController page(scanner);
        page.start();
        // Checked without waiting: the load failure must be reported before start() returns.
        QVERIFY(page.hasError());
        QVERIFY(!page.starting());
        QCOMPARE(page.errorDetail(), "ScannerUnavailable");
        QVERIFY(!scanner->isActive());
        QCOMPARE(scanner->torch(), BarcodeScanner::Torch::Unavailable);
        // The spy is attached only now, so it counts the signal from this stop() alone. It must
        // arrive during the call although no scanner was loaded, because a closing page waits for
        // it.
        QSignalSpy stopped(scanner, &BarcodeScanner::stopped);
        scanner->stop();
        QCOMPARE(stopped.count(), 1);
    }

    void frameWindow_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QRect>("crop");
        // The window spans x 430 to 850 and y 256.26 to 391.74. Edges are rounded outwards to
        // whole pixels, 256 to 392, hence a height of 136.
        QTest::newRow("same size, upright") << QSizeF(1280, 720) << QSize(1280, 720) << 0 << QRect(430, 256, 420, 136);
        // Upside down, the vertical span is mirrored: 720 − 391.74 = 328.26, rounded down to 328.
        // The horizontal span is centred and stays put.
        QTest::newRow("same size, upside down")
            << QSizeF(1280, 720) << QSize(1280, 720) << 180 << QRect(430, 328, 420, 136);
        // The view's vertical axis runs along the frame's width here. The window's y span of
        // 508.26 to 643.74 becomes the crop's x span, and width and height change places.
        QTest::newRow("turned a quarter, portrait view")
            << QSizeF(720, 1280) << QSize(1280, 720) << 90 << QRect(508, 150, 136, 420);
        // As above but mirrored along the frame's width: 1280 − 643.74 = 636.26, rounded down to
        // 636.
        QTest::newRow("turned three quarters, portrait view")
            << QSizeF(720, 1280) << QSize(1280, 720) << 270 << QRect(636, 150, 136, 420);
        // Covering takes the larger scale, 700 / 720, and cuts the sides of the frame. The
        // window's 420 becomes 432 frame pixels, 424 to 856 in exact arithmetic; the expected crop
        // starts one pixel further out and ends at the same edge.
        QTest::newRow("scaled to cover 1000 × 700")
            << QSizeF(1000, 700) << QSize(1280, 720) << 0 << QRect(423, 254, 433, 140);
    }
    void frameWindow()
    {
        QFETCH(QSizeF, view);
        QFETCH(QSize, frame);
        QFETCH(int, rotation);
        QFETCH(QRect, crop);
        QCOMPARE(PaymentCodeImage::frameWindow(CameraScanPageController::windowFor(view), view, frame, rotation), crop);
    }

    void decodeGeneratedPictures()
    {
        QCOMPARE(PaymentCodeImage::decode(barcode("134567890123456789")), QStringList{"134567890123456789"});
        QImage blank(600, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QCOMPARE(PaymentCodeImage::decode(blank), QStringList{});
        // A null image gives an empty list, just like a picture without a code.
        QCOMPARE(PaymentCodeImage::decode(QImage()), QStringList{});
    }

    // A camera frame with the code where the window shows it: the crop finds it, and a code
    // outside the window is not read.
    void decodeInsideTheWindowOnly()
    {
        const QSizeF view(1000, 700);
        const QSize frameSize(1280, 720);
        const QRect crop = PaymentCodeImage::frameWindow(CameraScanPageController::windowFor(view), view, frameSize, 0);
        QImage frame(frameSize, QImage::Format_RGB32);
        frame.fill(Qt::white);
        {
            QPainter painter(&frame);
            // Scaled to fit 4 pixels inside the crop, so that the code and its quiet zone survive
            // the cut whole.
            painter.drawImage(crop.adjusted(4, 4, -4, -4), barcode("134567890123456789", 400, 110));
            // Far up and to the left of the crop, which starts at (423, 254). It is a readable
            // code, so its absence from the result is due to the crop alone.
            painter.drawImage(QPoint(10, 10), barcode("999999999999999999", 300, 80));
        }
        QCOMPARE(PaymentCodeImage::decode(frame.copy(crop)), QStringList{"134567890123456789"});
    }

    void decoderDropsPicturesWhileBusy()
    {
        FrameDecoder decoder;
        QSignalSpy decoded(&decoder, &FrameDecoder::decoded);
        const QImage picture = barcode("134567890123456789");
        QVERIFY(decoder.offer(picture));
        // Offered straight after the first, before the event loop has run. The refused picture is
        // dropped, not queued, which is why only one result is expected below.
        QVERIFY(!decoder.offer(picture));
        QVERIFY(decoded.wait(5000));
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded.at(0).at(0).toStringList(), QStringList{"134567890123456789"});
        // Once the result has been delivered, the decoder must take pictures again.
        QVERIFY(decoder.offer(picture));
        QVERIFY(decoded.wait(5000));
    }
};

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CheckoutCameraTest)
#include "tst_checkout_camera.moc"
