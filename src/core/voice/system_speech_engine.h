#pragma once

#include "core/async/wakeup.h"
#include "core/voice/speech_engine.h"
#include "core/voice/turn_queue.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class QThread;

// The platform's text-to-speech service, from the speech plugin (Qt TextToSpeech), loaded when the
// first sentence is spoken: the library and its engines are not mapped until the kitchen board
// first calls a number. The plugin's speaker runs on a thread of its own, so a speech service that
// blocks (speech-dispatcher without an audio output holds a new connection for 30 s) never holds
// up the window.
//
// Sentences are spoken one at a time: Qt's say() cuts off the sentence playing, so each speak()
// waits for the one before it. A sentence ends when the speaker goes from speaking back to ready,
// when it reports an error, or after sentenceLimit. The voice is chosen by name (Mandarin is
// listed under the C locale, so asking for zh_CN finds nothing). Where the plugin cannot be loaded,
// the service does not answer or has no Chinese voice, or a sentence fails or never ends, speak()
// fails with SpeechFailure (the reason goes to the log once). The engine counts as prepared only
// once a voice was chosen: after a failed preparation the next sentence prepares again.
class SystemSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    // Makes the speaker the engine drives (an object with the speech plugin's speaker interface);
    // by default the speech plugin's.
    using SpeakerFactory = std::function<QObject *()>;

    // The speech rate of the calls on a scale where 0.5 is normal, and what it is on Qt's scale.
    static constexpr double kRate = 0.45;
    static constexpr double kVolume = 1.0;
    // How long the speaker may take to list its voices, and to speak one sentence.
    static constexpr std::chrono::milliseconds listLimit{10000};
    static constexpr std::chrono::milliseconds sentenceLimit{15000};

    // clock: the app clock unless given; factory: the speech plugin's speaker unless given.
    explicit SystemSpeechEngine(Clock *clock = nullptr, SpeakerFactory factory = {}, QObject *parent = nullptr);
    ~SystemSpeechEngine() override;

    QCoro::Task<> speak(QString text) override;

    // A rate on the scale where 0 is slowest, 0.5 normal and 1 fastest, on Qt's scale (-1 to 1,
    // 0 normal).
    static double qtRate(double rate);
    // Of voices listed as "<locale name>\t<voice name>", the index of the one to speak Mandarin
    // with; -1 when there is none.
    static int chooseVoice(const QStringList &voices);

    // The plugin file the desk loads: the one in the application's own folder (DeskPlugin::locate),
    // never one of the build folder.
    static QString pluginFile();
    // For tests: load this file instead (before the first engine speaks).
    static void setPluginFile(const QString &file);
    // Makes a speaker of the speech plugin; null (and a reason in *error) where it cannot.
    static QObject *createPluginSpeaker(QString *error);

private slots:
    void _onVoicesListed(const QStringList &voices);
    void _onSpeakerState(const QString &state);

private:
    // Starts the speaker and chooses its voice, unless that was done; fails with SpeechFailure
    // where nothing can be spoken.
    QCoro::Task<> _prepare();
    // Waits until the speaker reports something or the deadline (monotonic ms) passes.
    QCoro::Task<> _wake(qint64 deadlineMs);
    void _wakeWaiter();
    void _stopThread();
    // Logs the reason (once per engine) and throws it as a SpeechFailure.
    [[noreturn]] void _fail(const QString &reason);

    Clock *m_clock;
    SpeakerFactory m_factory;
    TurnQueue m_turns;
    QThread *m_thread = nullptr;
    QPointer<QObject> m_speaker;
    bool m_prepared = false;
    bool m_reported = false;
    std::optional<QStringList> m_voices;
    QStringList m_states;
    QPointer<Wakeup> m_wakeup;
};
