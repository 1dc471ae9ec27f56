#pragma once

#include <QObject>
#include <QString>

// The signals every state holder raises; the part of StateHolder that moc sees.
class StateHolderSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Clears the one-shot message of the holder's screen (its state's `toast`), once shown; a
    // holder without messages has none to clear.
    Q_INVOKABLE virtual void clearToast() {}

signals:
    // The state was changed; read state().
    void stateChanged();
    // A new message was committed to the state (the same text twice raises twice). The snack bar
    // follows the holder for the screen that shows it (SnackBarService::follow): it shows the message
    // once and clears it.
    void toastRaised(const QString &text);
};
