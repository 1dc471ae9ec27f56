#pragma once

#include "core/platform/secure_store.h"

#include <QString>

// Key-value text in an ordinary file of the application's data folder, for notes that are no
// secret and must outlive the run whether or not a keychain works (a WeChat payment whose outcome
// is not known yet: its order and record ids). Never for a token or a password. Each write reaches
// the file before it completes; a file that cannot be written raises SecureStoreError.
class FileNoteStore : public SecureStore
{
public:
    // path: the file; it and its folder are made on the first write.
    explicit FileNoteStore(QString path);

    // "<application data folder>/payment-notes.ini".
    static QString defaultPath();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The process-wide note store over FileNoteStore::defaultPath(). Created on first use.
SecureStore *defaultNoteStore();
// Makes store (which must outlive the run) the process-wide note store; only before the first
// defaultNoteStore(). Tests that start the whole desk give it memory this way.
bool setDefaultNoteStore(SecureStore *store);
