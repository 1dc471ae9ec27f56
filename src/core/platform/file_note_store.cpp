#include "core/platform/file_note_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <utility>

namespace {

SecureStore *g_noteStore = nullptr;

void check(QSettings &file, const char *what)
{
    file.sync();
    if (file.status() != QSettings::NoError)
        throw SecureStoreError(std::string("the note file could not be ") + what + ": "
                               + file.fileName().toStdString());
}

} // namespace

FileNoteStore::FileNoteStore(QString path)
    : m_path(std::move(path))
{
}

QString FileNoteStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/payment-notes.ini");
}

QCoro::Task<std::optional<QString>> FileNoteStore::read(QString key)
{
    QSettings file(m_path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw SecureStoreError("the note file could not be read: " + m_path.toStdString());
    const QVariant value = file.value(key);
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> FileNoteStore::write(QString key, QString value)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw SecureStoreError("the note folder could not be made: " + m_path.toStdString());
    QSettings file(m_path, QSettings::IniFormat);
    file.setValue(key, value);
    check(file, "written");
    co_return;
}

QCoro::Task<> FileNoteStore::remove(QString key)
{
    if (!QFileInfo::exists(m_path))
        co_return;
    QSettings file(m_path, QSettings::IniFormat);
    file.remove(key);
    check(file, "written");
}

SecureStore *defaultNoteStore()
{
    if (!g_noteStore)
        g_noteStore = new FileNoteStore(FileNoteStore::defaultPath());
    return g_noteStore;
}

bool setDefaultNoteStore(SecureStore *store)
{
    if (g_noteStore)
        return false;
    g_noteStore = store;
    return true;
}
