/*
 * Keeps text notes in one JSON file that several desk processes may read and change. Reading goes
 * straight to the file without a lock. Writing and removing are both phrased as a change function
 * handed to update(), which takes the lock file, reads the notes afresh, applies the change and
 * replaces the file whole. While the JSON file does not exist, the former INI file supplies the
 * notes, until the first rewrite moves them over. An unreadable file is copied aside before a
 * fresh one takes its place.
 */
#include "core/platform/file_note_store.h"

#include "core/platform/clock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <utility>

namespace {

// Set once, by whichever of defaultNoteStore() and setDefaultNoteStore() comes first, and not
// deleted here.
SecureStore *g_noteStore = nullptr;

// Pause between two tries for the lock; with kLockWaitMs at 2000 that makes about 100 tries at
// most.
constexpr int kLockRetryMs = 20;

using Values = FileNoteStore::Values;
using Contents = FileNoteStore::Contents;

[[noreturn]] void fail(const char *what, const QString &path)
{
    throw SecureStoreError(std::string("the note file ") + what + ": " + path.toStdString());
}

// A file that cannot be opened throws, so it is not mistaken for a damaged one and replaced. One
// that opens but is not a JSON object of strings comes back with readable false, which makes
// update() copy it aside.
Contents readNotes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("could not be opened", path);
    Contents contents{path, false, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return contents;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string makes the whole file unreadable: {"a":"1","b":2} yields
        // no values, not even a.
        if (!it->isString())
            return Contents{path, false, {}};
        contents.values.insert(it.key(), it->toString());
    }
    contents.readable = true;
    return contents;
}

Contents readFormer(const QString &path)
{
    const QSettings file(path, QSettings::IniFormat);
    Contents contents{path, file.status() == QSettings::NoError, {}};
    if (contents.readable) {
        for (const QString &key : file.allKeys())
            contents.values.insert(key, file.value(key).toString());
    }
    return contents;
}

// Copies an unreadable file beside itself; the copy's file name.
QString keepAside(const QString &path)
{
    const QString stem = path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    // The stamp has whole seconds, so a second copy within the same second gets -2 and a third -3.
    // QFile::copy does not overwrite, so a free name must be found first.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + u'-' + QString::number(n);
    if (!QFile::copy(path, aside))
        fail("could not be kept aside", path);
    return QFileInfo(aside).fileName();
}

void writeNotes(const QString &path, const Values &values)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), it.value());
    QSaveFile file(path);
    // Throwing before commit() has succeeded discards QSaveFile's temporary copy and leaves the
    // old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0 || !file.commit())
        fail("could not be written", path);
}

// Under the lock: copies QSaveFile made of the file ("<name>.XXXXXX") and a killed desk left behind
// before it could rename them.
void removeStrayCopies(const QString &path)
{
    // Without the lock this could delete the temporary file that another desk is about to rename.
    const QFileInfo file(path);
    static const QRegularExpression stray(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir folder = file.absoluteDir();
    for (const QString &name :
         folder.entryList({file.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        // The wildcard also lets through names such as payment-notes.json.ab-cd1; the pattern
        // keeps only six letters or digits after the dot.
        if (stray.match(name.mid(file.fileName().size())).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

FileNoteStore::FileNoteStore(QString path, QString formerPath)
    : m_path(std::move(path))
    , m_formerPath(std::move(formerPath))
{
}

QString FileNoteStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/payment-notes.json");
}

QString FileNoteStore::defaultFormerPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/payment-notes.ini");
}

// The notes as they are on disk: the file, else the former one, else none. The former file is
// read once: QSettings keeps what it read of a file for the process and tells a file that it
// could not read only the first time.
FileNoteStore::Contents FileNoteStore::_contents()
{
    if (QFileInfo::exists(m_path))
        return readNotes(m_path);
    // The empty result counts as readable and has no from, so read() answers none and update() has
    // no file to take over.
    if (m_formerPath.isEmpty() || !QFileInfo::exists(m_formerPath))
        return {};
    if (!m_former)
        m_former = readFormer(m_formerPath);
    return *m_former;
}

QCoro::Task<std::unique_ptr<QLockFile>> FileNoteStore::_lock()
{
    // The lock file lies beside the notes, so the folder must exist before the first try; mkpath
    // also succeeds when it already does.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        fail("folder could not be made", m_path);
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    lock->setStaleLockTime(kStaleLockMs);
    QElapsedTimer waited;
    waited.start();
    // Tried once at a time, so the event loop goes on while another desk writes.
    while (!lock->tryLock(0)) {
        // LockFailedError means that another holder has the lock, the one case in which trying
        // again can help.
        if (lock->error() != QLockFile::LockFailedError)
            fail("could not be locked", m_path);
        if (waited.elapsed() >= kLockWaitMs)
            fail("stays locked by another desk", m_path);
        co_await Clock::system()->sleep(std::chrono::milliseconds(kLockRetryMs));
    }
    co_return lock;
}

QCoro::Task<std::optional<QString>> FileNoteStore::read(QString key)
{
    Contents contents = _contents();
    if (!contents.readable) {
        // Kept aside under the lock; the fresh file says so.
        const Change same = [](const std::optional<QString> &value) { return value; };
        // The change alters nothing, so update() rewrites only because of the state of the file.
        // It reads again under the lock, so a file that another desk has replaced meanwhile is not
        // set aside a second time.
        co_await update(key, same);
        contents = _contents();
        if (!contents.readable)
            fail("could not be read", m_path);
    }
    const auto it = contents.values.constFind(key);
    if (it == contents.values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> FileNoteStore::write(QString key, QString value)
{
    const Change set = [value](const std::optional<QString> &) { return std::optional<QString>(value); };
    co_await update(key, set);
}

QCoro::Task<> FileNoteStore::remove(QString key)
{
    // Returning none makes update() drop the key.
    const Change drop = [](const std::optional<QString> &) { return std::optional<QString>(); };
    co_await update(key, drop);
}

QCoro::Task<> FileNoteStore::update(QString key, Change change)
{
    // Held until the coroutine ends, by a throw as well; the destructor of QLockFile unlocks.
    const std::unique_ptr<QLockFile> lock = co_await _lock();
    // From here to the end nothing waits: the file is read, changed and written as one step.
    Contents contents = _contents();
    // Notes from the former file must reach m_path even when this change alters nothing. An empty
    // from means that there was no file at all.
    bool rewrite = contents.from != m_path && !contents.from.isEmpty();
    if (!contents.readable) {
        // The fresh file starts with just the name of the copy. keepAside() throws when copying
        // fails, so the unreadable file is not overwritten without a copy.
        contents.values = Values{{QString::fromLatin1(kSetAside), keepAside(contents.from)}};
        rewrite = true;
    }
    const auto it = contents.values.constFind(key);
    const std::optional<QString> stored = it == contents.values.constEnd() ? std::nullopt : std::optional(*it);
    const std::optional<QString> next = change(stored);
    // Removing a missing key compares none with none, so the file stays untouched unless a rewrite
    // is due.
    if (next == stored && !rewrite)
        co_return;
    if (next)
        contents.values.insert(key, *next);
    else
        contents.values.remove(key);
    writeNotes(m_path, contents.values);
    removeStrayCopies(m_path);
    // The former file goes only after writeNotes() has returned, so a failed write leaves its
    // notes where they were.
    if (!m_formerPath.isEmpty() && contents.from == m_formerPath) {
        QFile::remove(m_formerPath);
        QFile::remove(m_formerPath + QStringLiteral(".lock"));
    }
}

SecureStore *defaultNoteStore()
{
    if (!g_noteStore)
        g_noteStore = new FileNoteStore(FileNoteStore::defaultPath(), FileNoteStore::defaultFormerPath());
    return g_noteStore;
}

bool setDefaultNoteStore(SecureStore *store)
{
    // Refused once a store is in place, since callers may already hold its pointer.
    if (g_noteStore)
        return false;
    g_noteStore = store;
    return true;
}
