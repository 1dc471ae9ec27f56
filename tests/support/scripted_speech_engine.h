#pragma once

#include "core/async/wakeup.h"
#include "core/voice/speech_engine.h"

#include <QPointer>
#include <QStringList>

// A speech engine for tests: it records every sentence and, while held, keeps each sentence
// "speaking" until release(). Nothing reaches a loudspeaker.
class ScriptedSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    using SpeechEngine::SpeechEngine;

    // Sentences begun and sentences spoken to their end, in order.
    QStringList begun;
    QStringList spoken;
    // Sentences wait for release() while true.
    bool held = false;
    // The next sentence fails instead of being spoken.
    bool failNext = false;

    QCoro::Task<> speak(QString text) override
    {
        QPointer<ScriptedSpeechEngine> self(this);
        begun.append(text);
        if (failNext) {
            failNext = false;
            throw SpeechFailure("the speech service failed");
        }
        if (held) {
            QPointer<Wakeup> wakeup = new Wakeup(this);
            m_speaking = wakeup;
            co_await Wakeup::wait(wakeup);
            if (!self)
                co_return;
        }
        spoken.append(text);
    }

    // A sentence is being spoken (held).
    bool speaking() const { return m_speaking && !m_speaking->woken(); }
    // Ends the sentence being spoken.
    void release()
    {
        if (speaking())
            m_speaking->wake();
    }

private:
    QPointer<Wakeup> m_speaking;
};
