#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

// A sentence that could not be spoken: no speech service, no Chinese voice, no audio output, or
// the service failed while speaking. The text is for the log.
class SpeechFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Speaks sentences through the terminal's loudspeaker. speak() completes once the sentence has
// been spoken and fails with SpeechFailure where it could not be; a second speak() waits for the
// first. The desk runs SystemSpeechEngine; tests put a scripted one in its place.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> speak(QString text) = 0;
};
