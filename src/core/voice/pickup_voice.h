#pragma once

#include "core/voice/turn_queue.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class SpeechEngine;

// Calls a customer by pickup number: "请A一二号顾客取餐", spoken twice. Calls made close together
// are spoken one after the other, each in full: a call waits for the one being spoken.
class PickupVoice : public QObject
{
    Q_OBJECT
public:
    // engine gives the engine to speak through at each call (the registry's entry, or a test's).
    explicit PickupVoice(std::function<SpeechEngine *()> engine, QObject *parent = nullptr);

    // Speaks the call for the number with its surrounding blanks removed; nothing for a blank
    // number. Failures of the engine reach the caller.
    QCoro::Task<> announce(QString pickupNo);

    // Each ASCII digit as its Chinese numeral (0 → 零 ... 9 → 九); every other character, full-width
    // digits included, as it is.
    static QString humanizePickupNo(const QString &text);
    // "请" + the humanized number + "号顾客取餐".
    static QString sentenceFor(const QString &pickupNo);

private:
    std::function<SpeechEngine *()> m_engine;
    TurnQueue m_turns;
};
