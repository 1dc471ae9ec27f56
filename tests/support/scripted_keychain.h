#pragma once

#include "core/platform/secure_store.h"

#include <QHash>
#include <QObject>

#include <QCoro/QCoroSignal>

// A system keychain for tests of the storage that sits on one: entries in memory and a count of
// every call, and one of three behaviours: it works; it answers reads but fails every write (a
// Secret Service without a keyring); or it answers nothing until release() (a locked keyring whose
// password prompt nobody answers).
class ScriptedKeychain : public QObject, public SecureStore
{
    Q_OBJECT
public:
    enum class Behaviour {
        Works,
        FailsWrites,
        Hangs
    };

    explicit ScriptedKeychain(Behaviour behaviour = Behaviour::Works)
        : behaviour(behaviour)
    {
    }

    Behaviour behaviour;
    QHash<QString, QString> values;
    int reads = 0;
    int writes = 0;
    int removes = 0;
    int calls() const { return reads + writes + removes; }

    // Lets every hanging call go on, as if the prompt had been answered at last.
    void release() { emit released(); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        co_await _wait();
        if (const auto it = values.constFind(key); it != values.constEnd())
            co_return *it;
        co_return std::nullopt;
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        co_await _wait();
        if (behaviour == Behaviour::FailsWrites)
            throw SecureStoreError("Object does not exist at path /org/freedesktop/secrets/collection/login");
        values.insert(key, value);
    }

    QCoro::Task<> remove(QString key) override
    {
        ++removes;
        co_await _wait();
        values.remove(key);
    }

signals:
    void released();

private:
    QCoro::Task<> _wait()
    {
        if (behaviour == Behaviour::Hangs)
            co_await qCoro(this, &ScriptedKeychain::released);
    }
};
