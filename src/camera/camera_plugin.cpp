// The camera plugin's entry: Qt's plugin loader checks that it was built against this Qt, then
// the desk asks its root object for scanners.

#include "camera/qt_camera_scanner.h"

#include <QObject>
#include <QtPlugin>

class CameraScannerPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "canteen.desk.CameraScanner/1")
public:
    // A new scanner, owned by parent.
    Q_INVOKABLE QObject *createScanner(QObject *parent) { return new QtCameraScanner(parent); }
};

#include "camera_plugin.moc"
