#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// The one place that creates the shared objects of the desk — state holders and repositories —
// lazily, by entry name. Each entry lives either for the whole run (Scope::Process) or for one
// signed-in session (Scope::Session): endSession() drops every session-scoped object, and the next
// get() creates it afresh, so nothing of the previous session is shown. A coroutine of a dropped
// holder finds its QPointer null (or sessionGeneration() moved on) after its next co_await and
// writes nowhere.
//
// Typed entry points live beside the holders they create, e.g. state/network.h:
//   NetworkMonitor *networkMonitorProvider();
class Registry : public QObject
{
    Q_OBJECT
public:
    enum class Scope {
        Process,
        Session
    };

    explicit Registry(QObject *parent = nullptr);
    ~Registry() override;

    // The registry of this run.
    static Registry &instance();

    // The object of entry name, created by factory on first use. Session-scoped objects without a
    // parent belong to the registry; process-scoped ones stay with whoever the factory gave them to
    // (usually a process-wide instance()).
    template<typename T> T *get(const QString &name, Scope scope, const std::function<T *()> &factory)
    {
        auto it = m_entries.find(name);
        if (it != m_entries.end() && it->object)
            return static_cast<T *>(it->object.data());
        T *object = factory();
        adopt(name, scope, object);
        return object;
    }

    // Puts a ready-made object under an entry (tests use it to inject fakes).
    void put(const QString &name, Scope scope, QObject *object);

    bool has(const QString &name) const;

    // Drops every session-scoped object; signals sessionEnded() after they are scheduled for deletion.
    void endSession();

    // Grows by one at each endSession().
    quint64 sessionGeneration() const { return m_generation; }

signals:
    void sessionEnded(quint64 newGeneration);

private:
    struct Entry
    {
        QPointer<QObject> object;
        Scope scope = Scope::Process;
    };
    void adopt(const QString &name, Scope scope, QObject *object);

    QHash<QString, Entry> m_entries;
    quint64 m_generation = 0;
};
