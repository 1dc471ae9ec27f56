#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVoice>

class QTextToSpeech;

// The speech plugin's speaker over Qt TextToSpeech, driven by the desk's SystemSpeechEngine through
// its meta-object from a thread of its own. Every call is asynchronous; the answers are signals.
class QtSpeaker : public QObject
{
    Q_OBJECT
public:
    explicit QtSpeaker(QObject *parent = nullptr);
    ~QtSpeaker() override;

    // Starts the platform's speech service with the rate (Qt's scale) and volume, then lists every
    // voice of every locale as "<locale name>\t<voice name>" (voicesListed; empty when the service
    // cannot be started).
    Q_INVOKABLE void prepare(double rate, double volume);
    // Speaks with the voice of that index in the list.
    Q_INVOKABLE void useVoice(int index);
    // Speaks the text, cutting off whatever is being spoken.
    Q_INVOKABLE void say(const QString &text);

signals:
    void voicesListed(const QStringList &voices);
    // "Ready", "Speaking", "Paused" or "Error".
    void stateChanged(const QString &state);

private:
    QTextToSpeech *m_speech = nullptr;
    QStringList m_entries;
    QList<QLocale> m_locales;
    QList<QVoice> m_voices;
};
