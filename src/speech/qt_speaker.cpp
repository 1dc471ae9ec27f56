/*
 * Wraps one QTextToSpeech object, made by the first prepare() that succeeds. The voices are listed
 * as texts, and useVoice() takes a position in that list, so prepare() has to come first.
 */
#include "speech/qt_speaker.h"

#include <QMetaEnum>
#include <QTextToSpeech>

QtSpeaker::QtSpeaker(QObject *parent)
    : QObject(parent)
{
}

QtSpeaker::~QtSpeaker() = default;

void QtSpeaker::prepare(double rate, double volume)
{
    // Already prepared: the kept list is sent again, and the speaker keeps the rate and volume it
    // has.
    if (m_speech) {
        emit voicesListed(m_entries);
        return;
    }
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        emit voicesListed({});
        return;
    }
    m_speech = new QTextToSpeech(this);
    if (m_speech->state() == QTextToSpeech::Error) {
        // Made afresh at the next preparation: the service may be up by then.
        delete m_speech;
        m_speech = nullptr;
        emit voicesListed({});
        return;
    }
    connect(m_speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        emit stateChanged(QString::fromLatin1(QMetaEnum::fromType<QTextToSpeech::State>().valueToKey(int(state))));
    });
    m_speech->setRate(rate);
    m_speech->setVolume(volume);
    m_entries.clear();
    m_locales.clear();
    m_voices.clear();
    const QLocale initial = m_speech->locale();
    for (const QLocale &locale : m_speech->availableLocales()) {
        // availableVoices() covers only the current locale, so each locale is set in turn and the
        // initial one is restored after the loop.
        m_speech->setLocale(locale);
        for (const QVoice &voice : m_speech->availableVoices()) {
            // The three lists grow together, so one index finds the locale, the voice and the
            // text.
            m_locales.append(locale);
            m_voices.append(voice);
            m_entries.append(locale.name() + u'\t' + voice.name());
        }
    }
    m_speech->setLocale(initial);
    emit voicesListed(m_entries);
}

void QtSpeaker::useVoice(int index)
{
    if (!m_speech || index < 0 || index >= m_voices.size())
        return;
    // The locale goes first, because changing it can replace the chosen voice.
    m_speech->setLocale(m_locales.at(index));
    m_speech->setVoice(m_voices.at(index));
}

void QtSpeaker::say(const QString &text)
{
    if (!m_speech) {
        emit stateChanged(QStringLiteral("Error"));
        return;
    }
    m_speech->say(text);
}
