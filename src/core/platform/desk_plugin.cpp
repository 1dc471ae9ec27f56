/*
 * Loads each plugin file once, checks that its root object is of the kind asked for, and works out
 * where the file lies.
 */
#include "core/platform/desk_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

DeskPlugin DeskPlugin::load(const QString &file, const char *entry, const QString &kind)
{
    static QHash<QString, DeskPlugin> loaded;
    // Failures are kept too, so a file that did not load is not tried again. The file alone is the
    // key: entry and kind matter only on its first load.
    if (auto found = loaded.constFind(file); found != loaded.constEnd())
        return *found;
    DeskPlugin result;
    auto *loader = new QPluginLoader(file, QCoreApplication::instance());
    result.root = loader->instance();
    if (!result.root) {
        result.error = loader->errorString();
    } else if (result.root->metaObject()->indexOfMethod(entry) < 0) {
        result.error = QStringLiteral("%1 is not the desk's %2 plugin").arg(file, kind);
        result.root = nullptr;
    }
    loaded.insert(file, result);
    return result;
}

QString DeskPlugin::locate(const QString &chosen, const QString &fileName)
{
    if (!chosen.isEmpty())
        return chosen;
    // Any folder in fileName is dropped: "build/speech.dll" is looked for as "speech.dll" beside
    // the program.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(fileName).fileName());
}
