#pragma once

#include "features/checkout/barcode_scanner.h"

#include <QPointer>
#include <QString>

// The camera scanner of the camera plugin (Qt Multimedia and ZXing), loaded when the first one is
// made: neither library is mapped until the camera page first opens. Calls and signals pass through
// the plugin scanner's meta-object. Where the plugin cannot be loaded, start() fails with
// "ScannerUnavailable" and the reason goes to the log; the page shows its error view as for a
// desk without a camera.
class CameraPluginScanner : public BarcodeScanner
{
    Q_OBJECT
public:
    explicit CameraPluginScanner(QObject *parent = nullptr);

    // The plugin file the desk loads: the one in the application's own folder (DeskPlugin::locate),
    // never one of the build folder.
    static QString pluginFile();
    // For tests: load this file instead (before the first scanner is made).
    static void setPluginFile(const QString &file);

    void start() override;
    void stop() override;
    bool isActive() const override;
    void setScanWindow(const QRectF &window, const QSizeF &viewSize) override;
    void setVideoSink(QObject *sink) override;
    Torch torch() const override;
    void toggleTorch() override;
    void focusAt(const QPointF &point, const QSizeF &viewSize) override;

private:
    QPointer<QObject> m_impl;
};
