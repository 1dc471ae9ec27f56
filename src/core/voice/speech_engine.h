#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

// Speaks sentences through the terminal's loudspeaker. speak() completes once the sentence has
// been spoken, or at once where nothing can be spoken (no speech service, no voice, no audio
// output); a second speak() waits for the first. The desk runs SystemSpeechEngine; tests put a
// scripted one in its place.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> speak(QString text) = 0;
};
