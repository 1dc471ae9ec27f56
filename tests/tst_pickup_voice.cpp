// Spoken pickup calls: the sentence, the order of calls, the stored switch, and the engine over the
// speech plugin's speaker, with scripted speakers only (the real speech service can hold a new
// connection for 30 s where there is no audio output).

#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "core/voice/pickup_voice.h"
#include "core/voice/system_speech_engine.h"
#include "core/voice/voice_preference.h"
#include "manual_clock.h"
#include "scripted_speech_engine.h"
#include "task_wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// What a scripted speaker was asked, readable from the test's thread.
struct SpeakerLog
{
    QMutex mutex;
    QStringList said;
    QList<int> voices;
    QList<QThread *> threads;
    // Voices listed at the coming preparations, one list each (then the speaker's own).
    QList<QStringList> listings;
    bool started() { return preparations() > 0; }
    qsizetype preparations()
    {
        QMutexLocker lock(&mutex);
        return threads.size();
    }
    QStringList snapshot()
    {
        QMutexLocker lock(&mutex);
        return said;
    }
};

// Poses as the speech plugin's speaker. It answers as told: it lists its voices (or never does),
// and each sentence ends ("ends"), fails ("fails") or is still being spoken when the sentence
// limit passes ("hangs").
class ScriptedSpeaker : public QObject
{
    Q_OBJECT
public:
    ScriptedSpeaker(std::shared_ptr<SpeakerLog> log, QStringList voices, QString onSay, bool lists = true)
        : m_log(std::move(log))
        , m_voices(std::move(voices))
        , m_onSay(std::move(onSay))
        , m_lists(lists)
    {
    }

    Q_INVOKABLE void prepare(double, double)
    {
        QStringList voices = m_voices;
        {
            QMutexLocker lock(&m_log->mutex);
            m_log->threads.append(QThread::currentThread());
            if (!m_log->listings.isEmpty())
                voices = m_log->listings.takeFirst();
        }
        if (m_lists)
            emit voicesListed(voices);
    }
    Q_INVOKABLE void useVoice(int index)
    {
        QMutexLocker lock(&m_log->mutex);
        m_log->voices.append(index);
    }
    Q_INVOKABLE void say(const QString &text)
    {
        {
            QMutexLocker lock(&m_log->mutex);
            m_log->said.append(text);
        }
        if (m_onSay == QLatin1String("fails")) {
            emit stateChanged(QStringLiteral("Error"));
            return;
        }
        emit stateChanged(QStringLiteral("Speaking"));
        if (m_onSay == QLatin1String("ends"))
            emit stateChanged(QStringLiteral("Ready"));
    }

signals:
    void voicesListed(const QStringList &voices);
    void stateChanged(const QString &state);

private:
    std::shared_ptr<SpeakerLog> m_log;
    QStringList m_voices;
    QString m_onSay;
    bool m_lists;
};

const QStringList kVoices = {QStringLiteral("en_US\tEnglish (America)"),
                             QStringLiteral("C\tChinese (Mandarin, latin as English)")};

bool mapped(const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Runs the event loop until the task completes or timeoutMs passed; true when it completed.
template<typename T> bool settles(QCoro::Task<T> &task, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!task.isReady() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return task.isReady();
}

} // namespace

class PickupVoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void sentence_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("letters stay") << "A12"
                                      << "请A一二号顾客取餐";
        QTest::newRow("blanks trimmed, zeros read") << "  007 "
                                                    << "请零零七号顾客取餐";
        QTest::newRow("full-width digits stay") << "１２"
                                                << "请１２号顾客取餐";
    }
    void sentence()
    {
        QFETCH(QString, number);
        QFETCH(QString, sentence);
        QCOMPARE(PickupVoice::sentenceFor(number), sentence);

        ScriptedSpeechEngine engine;
        PickupVoice voice([&engine] { return &engine; });
        QVERIFY(!waitForFailure(voice.announce(number)));
        QCOMPARE(engine.spoken, QStringList({sentence, sentence}));
    }

    void blankNumberSpeaksNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << " \t ";
    }
    void blankNumberSpeaksNothing()
    {
        QFETCH(QString, number);
        ScriptedSpeechEngine engine;
        PickupVoice voice([&engine] { return &engine; });
        QVERIFY(!waitForFailure(voice.announce(number)));
        QVERIFY(engine.begun.isEmpty());
    }

    // Two pickups in quick succession: the second call waits until the first has been spoken
    // twice, so neither is cut off or interleaved.
    void callsAreSpokenOneAfterTheOther()
    {
        ScriptedSpeechEngine engine;
        engine.held = true;
        PickupVoice voice([&engine] { return &engine; });
        auto first = voice.announce(QStringLiteral("1"));
        auto second = voice.announce(QStringLiteral("2"));
        QCoreApplication::processEvents();
        QCOMPARE(engine.begun, QStringList({"请一号顾客取餐"}));
        for (int i = 0; i < 4; ++i) {
            QTRY_VERIFY(engine.speaking());
            engine.release();
        }
        QVERIFY(settles(first));
        QVERIFY(settles(second));
        QCOMPARE(engine.spoken, QStringList({"请一号顾客取餐", "请一号顾客取餐", "请二号顾客取餐", "请二号顾客取餐"}));
    }

    // A failing engine reaches the caller, and the next call is not stuck behind the failed one.
    void aFailedCallFreesTheNext()
    {
        ScriptedSpeechEngine engine;
        engine.failNext = true;
        PickupVoice voice([&engine] { return &engine; });
        QVERIFY(raises<std::runtime_error>(voice.announce(QStringLiteral("3"))));
        QVERIFY(!waitForFailure(voice.announce(QStringLiteral("4"))));
        QCOMPARE(engine.spoken, QStringList({"请四号顾客取餐", "请四号顾客取餐"}));
    }

    void storedSwitch_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing stored") << QVariant() << true;
        QTest::newRow("1") << QVariant("1") << true;
        QTest::newRow("0") << QVariant("0") << false;
        QTest::newRow("false") << QVariant("false") << true;
        QTest::newRow("empty") << QVariant("") << true;
    }
    void storedSwitch()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        MemorySecureStore storage;
        if (stored.isValid())
            storage.setValue(SessionStore::kKdsVoiceEnabled, stored.toString());
        SecureVoicePreference preference(&storage);
        QCOMPARE(QCoro::waitFor(preference.load()), enabled);
        QCoro::waitFor(preference.save(false));
        QCOMPARE(storage.values().value(SessionStore::kKdsVoiceEnabled), "0");
        QCoro::waitFor(preference.save(true));
        QCOMPARE(storage.values().value(SessionStore::kKdsVoiceEnabled), "1");
    }

    void rateOnQtScale_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("qt");
        QTest::newRow("the calls' rate, a little slow") << SystemSpeechEngine::kRate << -0.1;
        QTest::newRow("normal") << 0.5 << 0.0;
        QTest::newRow("slowest") << 0.0 << -1.0;
        QTest::newRow("fastest") << 1.0 << 1.0;
        QTest::newRow("beyond") << 2.0 << 1.0;
    }
    void rateOnQtScale()
    {
        QFETCH(double, rate);
        QFETCH(double, qt);
        QVERIFY(qFuzzyCompare(1.0 + SystemSpeechEngine::qtRate(rate), 1.0 + qt));
    }

    void voiceByName_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<int>("chosen");
        QTest::newRow("Mandarin under C") << kVoices << 1;
        QTest::newRow("by espeak's short name") << QStringList({"C\tyue", "C\tcmn", "en_GB\tEnglish"}) << 1;
        QTest::newRow("a Chinese locale, Cantonese passed over")
            << QStringList({"zh_HK\tCantonese", "zh_CN\tXiaoyan"}) << 1;
        QTest::newRow("no Chinese voice") << QStringList({"en_US\tEnglish (America)", "C\tGerman"}) << -1;
        QTest::newRow("no voices") << QStringList() << -1;
    }
    void voiceByName()
    {
        QFETCH(QStringList, voices);
        QFETCH(int, chosen);
        QCOMPARE(SystemSpeechEngine::chooseVoice(voices), chosen);
    }

    // Sentences reach the speaker one at a time, on the speaker's own thread, with the Mandarin
    // voice chosen once.
    void engineSpeaksInTurnOnItsThread()
    {
        auto log = std::make_shared<SpeakerLog>();
        ManualClock clock;
        SystemSpeechEngine engine(&clock, [log] { return new ScriptedSpeaker(log, kVoices, "ends"); });
        auto first = engine.speak(QStringLiteral("请一号顾客取餐"));
        auto second = engine.speak(QStringLiteral("请二号顾客取餐"));
        QVERIFY(settles(first));
        QVERIFY(settles(second));
        QCOMPARE(log->snapshot(), QStringList({"请一号顾客取餐", "请二号顾客取餐"}));
        QMutexLocker lock(&log->mutex);
        QCOMPARE(log->voices, QList<int>({1}));
        QCOMPARE(log->threads.size(), 1);
        QVERIFY(log->threads.first() != QThread::currentThread());
    }

    // A sentence that never ends (no audio output) or fails, a speaker that never lists its voices
    // or has no Mandarin one: each sentence fails to its caller, and nothing waits longer than its
    // limit. The log hears of it once.
    void engineNeverWaitsForever_data()
    {
        QTest::addColumn<QString>("onSay");
        QTest::addColumn<bool>("lists");
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<int>("said");
        QTest::newRow("sentence never ends")
            << "hangs" << true << kVoices << qint64(SystemSpeechEngine::sentenceLimit.count()) << 2;
        QTest::newRow("sentence fails") << "fails" << true << kVoices << qint64(0) << 2;
        QTest::newRow("voices never listed")
            << "ends" << false << kVoices << qint64(SystemSpeechEngine::listLimit.count()) << 0;
        QTest::newRow("no Mandarin voice") << "ends" << true << QStringList({"en_US\tEnglish"}) << qint64(0) << 0;
    }
    void engineNeverWaitsForever()
    {
        QFETCH(QString, onSay);
        QFETCH(bool, lists);
        QFETCH(QStringList, voices);
        QFETCH(qint64, waitMs);
        QFETCH(int, said);
        auto log = std::make_shared<SpeakerLog>();
        ManualClock clock;
        SystemSpeechEngine engine(&clock, [=] { return new ScriptedSpeaker(log, voices, onSay, lists); });
        if (onSay == QLatin1String("fails")) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to speak")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to speak")));
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pickup calls are not spoken")));
        }
        auto first = engine.speak(QStringLiteral("一"));
        auto second = engine.speak(QStringLiteral("二"));
        if (waitMs > 0) {
            if (lists)
                QTRY_COMPARE(log->snapshot().size(), 1);
            else
                QTRY_VERIFY(log->started());
            QVERIFY(!first.isReady());
            clock.advance(waitMs - 1);
            QVERIFY(!first.isReady());
            clock.advance(1);
        }
        QVERIFY(settles(first));
        if (waitMs > 0) {
            // The second sentence waits its own limit: for its end, or for the voices asked again.
            if (lists)
                QTRY_COMPARE(log->snapshot().size(), 2);
            else
                QTRY_COMPARE(log->preparations(), 2);
            QVERIFY(!second.isReady());
            clock.advance(waitMs);
        }
        QVERIFY(settles(second));
        QVERIFY(raises<SpeechFailure>(std::move(first)));
        QVERIFY(raises<SpeechFailure>(std::move(second)));
        QCOMPARE(log->snapshot().size(), said);
    }

    // A preparation that failed leaves the engine unprepared: the next sentence starts the speaker
    // again where none could be made, or asks for the voices again, and is spoken once a Mandarin
    // voice is listed. No voice is chosen from a list without one.
    void aFailedPreparationIsTriedAgain_data()
    {
        QTest::addColumn<bool>("noSpeakerFirst");
        QTest::addColumn<QStringList>("firstListing");
        QTest::newRow("no speaker at first") << true << kVoices;
        QTest::newRow("no voices listed at first") << false << QStringList();
        QTest::newRow("no Mandarin voice at first") << false << QStringList({"en_US\tEnglish"});
    }
    void aFailedPreparationIsTriedAgain()
    {
        QFETCH(bool, noSpeakerFirst);
        QFETCH(QStringList, firstListing);
        auto log = std::make_shared<SpeakerLog>();
        log->listings = {firstListing};
        int made = 0;
        ManualClock clock;
        SystemSpeechEngine engine(&clock, [&]() -> QObject * {
            if (noSpeakerFirst && made++ == 0)
                return nullptr;
            return new ScriptedSpeaker(log, kVoices, "ends");
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pickup calls are not spoken")));
        QVERIFY(raises<SpeechFailure>(engine.speak(QStringLiteral("一"))));
        QVERIFY(!waitForFailure(engine.speak(QStringLiteral("二"))));
        QCOMPARE(log->snapshot(), QStringList({"二"}));
        QMutexLocker lock(&log->mutex);
        QCOMPARE(log->voices, QList<int>({1}));
    }

    // The speaker comes from the speech plugin, loaded when the first one is made: Qt
    // TextToSpeech is not mapped before. Making the speaker starts no speech service.
    void pluginLoadedOnFirstUse()
    {
        QVERIFY2(!mapped("libQt6TextToSpeech"), "Qt TextToSpeech was mapped before the plugin was loaded");
        QString error;
        std::unique_ptr<QObject> speaker(SystemSpeechEngine::createPluginSpeaker(&error));
        QVERIFY2(speaker, qPrintable(error));
        QVERIFY(mapped("libQt6TextToSpeech"));
        const QMetaObject *meta = speaker->metaObject();
        for (const char *method : {"prepare(double,double)", "useVoice(int)", "say(QString)",
                                   "voicesListed(QStringList)", "stateChanged(QString)"})
            QVERIFY2(meta->indexOfMethod(method) >= 0, method);
    }

    // A plugin that cannot be loaded: every sentence fails at once, with one line in the log.
    void missingPluginSaysNothing()
    {
        SystemSpeechEngine::setPluginFile(QStringLiteral("/nonexistent/libcanteen_speech.so"));
        const auto restore = qScopeGuard([] { SystemSpeechEngine::setPluginFile(QString()); });
        ManualClock clock;
        SystemSpeechEngine engine(&clock);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pickup calls are not spoken: .*")));
        QVERIFY(raises<SpeechFailure>(engine.speak(QStringLiteral("一"))));
        QVERIFY(raises<SpeechFailure>(engine.speak(QStringLiteral("二"))));
        QCOMPARE(clock.activeTimers(), 0);
    }
};

QTEST_GUILESS_MAIN(PickupVoiceTest)
#include "tst_pickup_voice.moc"
