#pragma once

#include "core/platform/secure_store.h"

#include <QHash>
#include <QString>

#include <memory>

class QLockFile;

// Key-value text in an ordinary file of the application's data folder, for notes that are no
// secret and must outlive the run whether or not a keychain works (a WeChat payment whose outcome
// is not known yet: its order and record ids). Never for a token or a password. A note that cannot
// be made to reach the file raises SecureStoreError, so its caller can stop before it relies on it.
//
// - The file is a JSON object of texts, replaced whole by each write (QSaveFile): a desk killed at
//   any point leaves the file before the write or the one after it, never a part.
// - Reads take no lock. A write reads the file again under a lock file beside it and changes only
//   its own key, so desks of one machine lose none of each other's notes.
// - The lock is tried without holding up the window: a write waits (a few milliseconds) for
//   another desk's write; a lock left by a killed desk is taken over at once when its process is
//   gone, and once it is kStaleLockMs old when it names no process (killed while making it). A lock
//   that stays taken for kLockWaitMs fails the write.
// - A file that cannot be read is kept beside it ("<name>.unreadable-<time>") for a person to look
//   at, and a fresh file starts with kSetAside naming that copy, so whoever reads the notes learns
//   that they were lost. kSetAside stays until it is removed.
// - Notes of the INI file the desk kept before (formerPath) are read while this file does not exist;
//   the first write takes them over and removes that file.
class FileNoteStore : public SecureStore
{
public:
    // The key of the fresh file that names the copy of an unreadable one.
    static constexpr auto kSetAside = "set_aside";
    static constexpr int kStaleLockMs = 1500;
    static constexpr int kLockWaitMs = 2000;

    // path: the file; it and its folder are made on the first write. formerPath: the INI file of
    // earlier notes, none when there is none.
    explicit FileNoteStore(QString path, QString formerPath = QString());

    // "<application data folder>/payment-notes.json".
    static QString defaultPath();
    // "<application data folder>/payment-notes.ini", where the notes were kept before.
    static QString defaultFormerPath();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> update(QString key, Change change) override;

    const QString &path() const { return m_path; }

    using Values = QHash<QString, QString>;
    // What a file holds: its values, or that it holds none that can be read.
    struct Contents
    {
        // The file read ("" when neither file exists).
        QString from;
        bool readable = true;
        Values values;
    };

private:
    Contents _contents();
    QCoro::Task<std::unique_ptr<QLockFile>> _lock();

    QString m_path;
    QString m_formerPath;
    std::optional<Contents> m_former;
};

// The process-wide note store over FileNoteStore::defaultPath() (and the former INI file).
// Created on first use.
SecureStore *defaultNoteStore();
// Makes store (which must outlive the run) the process-wide note store; only before the first
// defaultNoteStore(). Tests that start the whole desk give it memory this way.
bool setDefaultNoteStore(SecureStore *store);
