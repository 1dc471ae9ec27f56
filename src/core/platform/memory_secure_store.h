#pragma once

#include "core/platform/secure_store.h"

#include <QHash>

// Secure storage that lives in memory for this run only: used by tests, and by the desk where the
// platform offers no keychain (the cashier can still sign in; nothing is written in clear).
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Synchronous access for tests.
    const QHash<QString, QString> &values() const { return m_values; }
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }

private:
    QHash<QString, QString> m_values;
};
