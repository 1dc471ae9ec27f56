/*
 * Keeps shared objects in a hash of guarded pointers, so one deleted elsewhere reads as absent.
 * The parent marks ownership: adopt() takes in parentless session objects, and the destructor and
 * put() delete only children of this registry, while endSession() deletes its session objects
 * whoever the parent is.
 */
#include "core/registry/registry.h"

Registry::Registry(QObject *parent)
    : QObject(parent)
{
}

Registry::~Registry()
{
    for (auto &entry : m_entries)
        if (entry.object && entry.object->parent() == this)
            delete entry.object.data();
}

Registry &Registry::instance()
{
    // Never deleted, so no static destructor touches QObjects after the application is gone.
    static Registry *registry = new Registry();
    return *registry;
}

void Registry::adopt(const QString &name, Scope scope, QObject *object)
{
    if (object && scope == Scope::Session && !object->parent())
        object->setParent(this);
    m_entries.insert(name, Entry{object, scope});
}

void Registry::put(const QString &name, Scope scope, QObject *object)
{
    auto it = m_entries.find(name);
    if (it != m_entries.end() && it->object && it->object != object && it->object->parent() == this)
        it->object->deleteLater();
    adopt(name, scope, object);
}

bool Registry::has(const QString &name) const
{
    auto it = m_entries.find(name);
    return it != m_entries.end() && it->object;
}

void Registry::endSession()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->scope == Scope::Session) {
            if (it->object) {
                QObject *object = it->object.data();
                // Anything still holding a QPointer to it sees null from now on.
                if (object->parent() == this)
                    object->setParent(nullptr);
                object->deleteLater();
            }
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Raised before the signal, so slots already read the new generation.
    ++m_generation;
    emit sessionEnded(m_generation);
}
