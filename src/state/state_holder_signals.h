#pragma once

#include <QObject>
#include <QString>

// The signals every state holder raises; the part of StateHolder that moc sees.
class StateHolderSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The state was changed; read state().
    void stateChanged();
    // A new message was committed to the state (the same text twice raises twice); the screen
    // shows it once and calls clearToast().
    void toastRaised(const QString &text);
};
