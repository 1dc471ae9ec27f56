#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

// A storage failure of the platform's secure key-value store (not a missing key).
class SecureStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Secure key-value storage of strings. A missing key reads as std::nullopt and removing a
// missing key succeeds; every other failure raises SecureStoreError.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    // What an update makes of a value: the stored one (none when missing) in, the one to store
    // (none removes the key) out.
    using Change = std::function<std::optional<QString>(const std::optional<QString> &)>;
    // Reads the value, changes it and stores the result. Here the read and the write are two
    // steps; a store that another process writes too makes them one, so no write of the other
    // is lost in between.
    virtual QCoro::Task<> update(QString key, Change change)
    {
        const std::optional<QString> stored = co_await read(key);
        const std::optional<QString> next = change(stored);
        if (next == stored)
            co_return;
        if (next)
            co_await write(key, *next);
        else
            co_await remove(key);
    }
};

// The process-wide secure storage of this platform (the system keychain, or memory for this run
// where no keychain can be reached). Created on first use; lives for the whole run.
SecureStore *defaultSecureStore();

// Makes store (which must outlive the run) the process-wide secure storage in place of the
// platform's. Only possible before the first defaultSecureStore(); false once that has chosen.
// Tests that start the whole desk give it memory this way, so no keychain is ever asked.
bool setDefaultSecureStore(SecureStore *store);
