/*
 * Turns a pickup number into a Chinese sentence and has the speech engine say it twice. announce()
 * builds the sentence first, then waits for its turn in the queue and speaks, so overlapping calls
 * do not mix their repeats.
 */
#include "core/voice/pickup_voice.h"

#include "core/async/guard.h"
#include "core/voice/speech_engine.h"

#include <optional>

PickupVoice::PickupVoice(std::function<SpeechEngine *()> engine, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
}

QString PickupVoice::humanizePickupNo(const QString &text)
{
    static const QString numerals = QStringLiteral("零一二三四五六七八九");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // QChar::isDigit() is true for full-width digits too; only ASCII ones are read out.
        if (c >= u'0' && c <= u'9')
            out.append(numerals.at(c.unicode() - u'0'));
        else
            out.append(c);
    }
    return out;
}

QString PickupVoice::sentenceFor(const QString &pickupNo)
{
    return QStringLiteral("请") + humanizePickupNo(pickupNo.trimmed()) + QStringLiteral("号顾客取餐");
}

QCoro::Task<> PickupVoice::announce(QString pickupNo)
{
    const QString number = pickupNo.trimmed();
    if (number.isEmpty())
        co_return;
    const QString sentence = sentenceFor(number);
    const Guard run(this);
    // Held until the coroutine ends, which keeps both repeats of one call together.
    const std::optional<TurnQueue::Turn> turn = co_await run(m_turns.take());
    if (!turn)
        co_return;
    for (int time = 0; time < 2; ++time) {
        // Fetched anew for each repeat, so no engine pointer is kept across the wait; a null
        // engine ends the call quietly.
        SpeechEngine *const engine = m_engine();
        if (!engine)
            co_return;
        if (!co_await run(engine->speak(sentence)))
            co_return;
    }
}
