// The speech plugin's entry: Qt's plugin loader checks that it was built against this Qt, then the
// desk asks its root object for a speaker.

#include "speech/qt_speaker.h"

#include <QObject>
#include <QtPlugin>

class SpeechPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "canteen.desk.Speaker/1")
public:
    // A new speaker without a parent: the desk moves it to the thread it runs on.
    Q_INVOKABLE QObject *createSpeaker() { return new QtSpeaker(); }
};

#include "speech_plugin.moc"
