/*
 * Speaks sentences through a speaker object that lives in its own thread, made by a factory or
 * loaded from a plugin. speak() takes a turn, lets _prepare() make the speaker and choose a
 * Mandarin voice, then queues the sentence and follows the reported states until it ends. Requests
 * go to the speaker as queued calls by name; its answers come back as signals that are stored in
 * members and then wake the waiting coroutine. Both waits are bounded by deadlines on the injected
 * clock.
 */
#include "core/voice/system_speech_engine.h"

#include "core/async/guard.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/platform/desk_plugin.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSpeech, "canteen.speech")

namespace {

// One value for the whole process, shared by the static plugin functions and created on first use.
QString &chosenFile()
{
    static QString file;
    return file;
}

} // namespace

SystemSpeechEngine::SystemSpeechEngine(Clock *clock, SpeakerFactory factory, QObject *parent)
    : SpeechEngine(parent)
    , m_clock(clock ? clock : appClock())
    , m_factory(std::move(factory))
{
    // The speaker's thread ends with the application, before the objects it may still use go.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SystemSpeechEngine::_stopThread);
}

SystemSpeechEngine::~SystemSpeechEngine()
{
    _stopThread();
}

void SystemSpeechEngine::_stopThread()
{
    // Runs at application quit and again from the destructor; the cleared pointer makes the second
    // call do nothing.
    if (!m_thread)
        return;
    // Destroying a QThread that still runs aborts the process, so the object is deleted only when
    // the wait succeeds.
    m_thread->quit();
    // A speech service that hangs may keep the thread a while; the process does not wait for it.
    if (m_thread->wait(2000))
        delete m_thread;
    m_thread = nullptr;
}

// Maps a rate of 0 to 1 onto Qt's -1 to 1: 0.5 gives 0, 0.75 gives 0.5, and 1.2 is clamped to 1.
double SystemSpeechEngine::qtRate(double rate)
{
    return std::clamp(rate * 2.0 - 1.0, -1.0, 1.0);
}

// Returns an index into voices, which useVoice later receives, or -1 when nothing fits. Each entry
// is a locale, a tab and the voice's name.
int SystemSpeechEngine::chooseVoice(const QStringList &voices)
{
    // By name first: speech-dispatcher lists Mandarin under the C locale.
    for (int i = 0; i < voices.size(); ++i) {
        const QString name = voices.at(i).section(u'\t', 1).toLower();
        if (name.contains(QLatin1String("mandarin")) || name.startsWith(QLatin1String("cmn"))
            || name == QLatin1String("zh") || name.startsWith(QLatin1String("zh-cn"))
            || name.startsWith(QLatin1String("zh_cn")))
            return i;
    }
    // Then any voice of a Chinese locale that is not Cantonese.
    for (int i = 0; i < voices.size(); ++i) {
        const QLocale locale(voices.at(i).section(u'\t', 0, 0));
        const QString name = voices.at(i).section(u'\t', 1).toLower();
        if (locale.language() == QLocale::Chinese && !name.contains(QLatin1String("cantonese"))
            && !name.startsWith(QLatin1String("yue")))
            return i;
    }
    return -1;
}

QString SystemSpeechEngine::pluginFile()
{
    return DeskPlugin::locate(chosenFile(), QStringLiteral(CANTEEN_SPEECH_PLUGIN_FILE));
}

void SystemSpeechEngine::setPluginFile(const QString &file)
{
    chosenFile() = file;
}

QObject *SystemSpeechEngine::createPluginSpeaker(QString *error)
{
    const DeskPlugin loaded = DeskPlugin::load(pluginFile(), "createSpeaker()", QStringLiteral("speech"));
    if (!loaded.root) {
        *error = loaded.error;
        return nullptr;
    }
    // Stays null when the call itself fails, so the one check below covers that and a plugin that
    // returns nothing.
    QObject *speaker = nullptr;
    QMetaObject::invokeMethod(loaded.root, "createSpeaker", Q_RETURN_ARG(QObject *, speaker));
    if (!speaker)
        *error = QStringLiteral("the speech plugin made no speaker");
    return speaker;
}

// Does not return: callers rely on the throw and go on as if their condition held. The flag covers
// all reasons together, so a later, different reason is not logged.
void SystemSpeechEngine::_fail(const QString &reason)
{
    // The log hears of it once; every caller hears of it.
    if (!m_reported) {
        m_reported = true;
        qCWarning(lcSpeech).noquote() << "pickup calls are not spoken:" << reason;
    }
    throw SpeechFailure(reason.toStdString());
}

void SystemSpeechEngine::_onVoicesListed(const QStringList &voices)
{
    m_voices = voices;
    _wakeWaiter();
}

void SystemSpeechEngine::_onSpeakerState(const QString &state)
{
    // Queued rather than overwritten: "Speaking" and "Ready" may both arrive before the coroutine
    // resumes, and speak() needs to see both.
    m_states.append(state);
    _wakeWaiter();
}

void SystemSpeechEngine::_wakeWaiter()
{
    if (m_wakeup)
        m_wakeup->wake();
}

// Waits for a stored answer or the deadline, without telling which came; callers check their own
// condition again in a loop.
QCoro::Task<> SystemSpeechEngine::_wake(qint64 deadlineMs)
{
    const qint64 left = deadlineMs - m_clock->monotonicMs();
    if (left <= 0)
        co_return;
    QPointer<Wakeup> wakeup = new Wakeup(this);
    // One slot is enough, because speak() holds its turn through _prepare() and its own waiting.
    m_wakeup = wakeup;
    QPointer<ClockTimer> timer = m_clock->createTimer(wakeup);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, wakeup, &Wakeup::wake);
    timer->start(std::chrono::milliseconds(left));
    co_await Wakeup::wait(wakeup);
    if (timer)
        timer->stop();
}

QCoro::Task<> SystemSpeechEngine::_prepare()
{
    const Guard run(this);
    if (m_prepared && m_speaker)
        co_return;
    if (!m_speaker) {
        // Made again on every call until one is made: the plugin may be installed meanwhile.
        QString error;
        QObject *speaker = m_factory ? m_factory() : createPluginSpeaker(&error);
        if (!speaker)
            _fail(error);
        m_speaker = speaker;
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("speech"));
        speaker->moveToThread(m_thread);
        // The speaker belongs to that thread, so it is deleted through the thread's end and not
        // directly from here.
        connect(m_thread, &QThread::finished, speaker, &QObject::deleteLater);
        // Connected by signature text because the speaker is known only as a QObject; its signals
        // must match these strings exactly.
        connect(speaker, SIGNAL(voicesListed(QStringList)), this, SLOT(_onVoicesListed(QStringList)));
        connect(speaker, SIGNAL(stateChanged(QString)), this, SLOT(_onSpeakerState(QString)));
        m_thread->start();
    }
    if (!m_voices) {
        // Asked again after every failed preparation: a service that was not up may be now.
        QMetaObject::invokeMethod(m_speaker, "prepare", Qt::QueuedConnection, Q_ARG(double, qtRate(kRate)),
                                  Q_ARG(double, kVolume));
        // Fixed once before the loop, so a wake-up for some other reason does not extend the
        // limit. A list that arrives after the limit is still stored, and the next call uses it
        // without asking again.
        const qint64 deadline = m_clock->monotonicMs() + listLimit.count();
        while (!m_voices && m_clock->monotonicMs() < deadline) {
            if (!co_await run(_wake(deadline)))
                throw SpeechFailure("the speech engine went away");
        }
    }
    if (!m_voices)
        _fail(QStringLiteral("the speech service did not list its voices within %1 s").arg(listLimit.count() / 1000));
    const int voice = chooseVoice(*m_voices);
    if (voice < 0) {
        const qsizetype listed = m_voices->size();
        m_voices.reset(); // listed again at the next call
        _fail(QStringLiteral("the speech service has no Mandarin voice (%1 voices)").arg(listed));
    }
    // Queued ahead of speak()'s "say" to the same thread, so the voice is set before the sentence
    // starts.
    QMetaObject::invokeMethod(m_speaker, "useVoice", Qt::QueuedConnection, Q_ARG(int, voice));
    // Only now: every failure above leaves the engine unprepared, so the next call prepares again.
    m_prepared = true;
}

QCoro::Task<> SystemSpeechEngine::speak(QString text)
{
    const Guard run(this);
    const std::optional<TurnQueue::Turn> turn = co_await run(m_turns.take());
    if (!turn || text.trimmed().isEmpty())
        co_return;
    if (!co_await run(_prepare()))
        co_return;

    // Drops states left from an earlier sentence, so an old "Error" or "Speaking" already stored
    // is not taken for this one.
    m_states.clear();
    QMetaObject::invokeMethod(m_speaker, "say", Qt::QueuedConnection, Q_ARG(QString, text));
    const qint64 deadline = m_clock->monotonicMs() + sentenceLimit.count();
    bool speaking = false;
    while (true) {
        while (!m_states.isEmpty()) {
            const QString state = m_states.takeFirst();
            if (state == QLatin1String("Speaking")) {
                speaking = true;
            } else if (state == QLatin1String("Error")) {
                qCWarning(lcSpeech) << "the speech service failed to speak a pickup call";
                // Counts only after "Speaking": in the sequence Ready, Speaking, Ready, the first
                // Ready is skipped and the last one ends the call.
                throw SpeechFailure("the speech service failed to speak");
            } else if (state == QLatin1String("Ready") && speaking) {
                co_return;
            }
        }
        // Checked after the stored states are used up, so a sentence whose end has already been
        // reported succeeds even when the deadline has passed.
        if (m_clock->monotonicMs() >= deadline) {
            // No audio output: speech-dispatcher never ends the sentence. The next say() cuts it off.
            _fail(QStringLiteral("a sentence did not end within %1 s").arg(sentenceLimit.count() / 1000));
        }
        if (!co_await run(_wake(deadline)))
            co_return;
    }
}
