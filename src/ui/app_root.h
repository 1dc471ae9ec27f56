#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SessionNotifier;
struct SessionState;

// The root screen's state: which home shows, from the session. Made once with the root window:
// it queues the restore of the stored session at once. The silent update check starts with the
// window (AppSetup::start).
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Home home READ home NOTIFY homeChanged)
public:
    enum Home {
        // The stored session is still being restored.
        Waiting,
        // Nobody is signed in.
        SignIn,
        // Signed in: the workbench.
        Workbench,
    };
    Q_ENUM(Home)

    explicit AppRoot(QObject *parent = nullptr);

    Home home() const { return m_home; }

    static Home homeFor(const SessionState &state);

signals:
    void homeChanged();

private:
    void _sync();

    QPointer<SessionNotifier> m_session;
    Home m_home = Waiting;
};
