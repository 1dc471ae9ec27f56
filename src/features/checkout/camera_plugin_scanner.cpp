/*
 * Forwards the scanner interface to an object that a plugin creates at run time. The constructor
 * loads the plugin, asks its root object for a scanner and wires that scanner's signals to its
 * own; later calls go to it by name. If no scanner was made, m_impl stays null: start and stop
 * answer with a signal at once, the queries give inactive or unavailable, and the other calls do
 * nothing.
 */
#include "features/checkout/camera_plugin_scanner.h"

#include "core/platform/desk_plugin.h"

#include <QLoggingCategory>
#include <QSet>
#include <QVariant>

Q_LOGGING_CATEGORY(lcCameraPlugin, "canteen.camera")

namespace {

// A function-local static is built on first use, so setPluginFile works however early it is
// called.
QString &chosenFile()
{
    static QString file;
    return file;
}

// Loaded once and kept for the run; a file that fails is logged the first time.
DeskPlugin plugin(const QString &file)
{
    static QSet<QString> told;
    const DeskPlugin loaded = DeskPlugin::load(file, "createScanner(QObject*)", QStringLiteral("camera"));
    if (!loaded.root && !told.contains(file)) {
        told.insert(file);
        qCWarning(lcCameraPlugin).noquote() << "the camera scanner cannot be loaded:" << loaded.error;
    }
    return loaded;
}

} // namespace

CameraPluginScanner::CameraPluginScanner(QObject *parent)
    : BarcodeScanner(parent)
{
    const DeskPlugin loaded = plugin(pluginFile());
    // Stays null when the root is missing or the call by name fails, and both cases end in the
    // early return below.
    QObject *impl = nullptr;
    if (loaded.root)
        QMetaObject::invokeMethod(loaded.root, "createScanner", Q_RETURN_ARG(QObject *, impl), Q_ARG(QObject *, this));
    if (!impl) {
        if (loaded.root)
            qCWarning(lcCameraPlugin) << "the camera plugin made no scanner";
        return;
    }
    m_impl = impl;
    // The plugin's class is unknown at compile time, so the connections use signature text. Qt
    // checks it only at run time: a renamed signal or changed argument list still compiles but is
    // no longer forwarded.
    connect(impl, SIGNAL(detected(QStringList)), this, SIGNAL(detected(QStringList)));
    connect(impl, SIGNAL(torchChanged()), this, SIGNAL(torchChanged()));
    connect(impl, SIGNAL(running()), this, SIGNAL(running()));
    connect(impl, SIGNAL(stopped()), this, SIGNAL(stopped()));
    connect(impl, SIGNAL(failed(QString, QString)), this, SIGNAL(failed(QString, QString)));
}

QString CameraPluginScanner::pluginFile()
{
    return DeskPlugin::locate(chosenFile(), QStringLiteral(CANTEEN_CAMERA_PLUGIN_FILE));
}

void CameraPluginScanner::setPluginFile(const QString &file)
{
    chosenFile() = file;
}

void CameraPluginScanner::start()
{
    if (!m_impl) {
        // Emitted inside the call, so listeners must be connected before start().
        emit failed(QStringLiteral("ScannerUnavailable"), QString());
        return;
    }
    QMetaObject::invokeMethod(m_impl, "start");
}

void CameraPluginScanner::stop()
{
    if (!m_impl) {
        // A caller that waits for stopped() before going on would otherwise wait forever. It
        // arrives before stop() returns, so the caller must set its own state first.
        emit stopped();
        return;
    }
    QMetaObject::invokeMethod(m_impl, "stop");
}

bool CameraPluginScanner::isActive() const
{
    // A property the plugin object lacks reads as an invalid QVariant, which toBool turns into
    // false.
    return m_impl && m_impl->property("active").toBool();
}

void CameraPluginScanner::setScanWindow(const QRectF &window, const QSizeF &viewSize)
{
    if (m_impl)
        QMetaObject::invokeMethod(m_impl, "setScanWindow", Q_ARG(QRectF, window), Q_ARG(QSizeF, viewSize));
}

void CameraPluginScanner::setVideoSink(QObject *sink)
{
    if (m_impl)
        QMetaObject::invokeMethod(m_impl, "setVideoSink", Q_ARG(QObject *, sink));
}

BarcodeScanner::Torch CameraPluginScanner::torch() const
{
    // The state crosses the plugin border as text; anything but "On" or "Off", including the empty
    // text without a scanner, ends as Unavailable.
    const QString torch = m_impl ? m_impl->property("torch").toString() : QString();
    if (torch == QLatin1String("On"))
        return Torch::On;
    if (torch == QLatin1String("Off"))
        return Torch::Off;
    return Torch::Unavailable;
}

void CameraPluginScanner::toggleTorch()
{
    if (m_impl)
        QMetaObject::invokeMethod(m_impl, "toggleTorch");
}

void CameraPluginScanner::focusAt(const QPointF &point, const QSizeF &viewSize)
{
    if (m_impl)
        QMetaObject::invokeMethod(m_impl, "focusAt", Q_ARG(QPointF, point), Q_ARG(QSizeF, viewSize));
}
