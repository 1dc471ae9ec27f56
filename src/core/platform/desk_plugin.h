#pragma once

#include <QObject>
#include <QString>

// A plugin the desk builds next to itself (the camera scanner, the speech engine), loaded on first
// use from the desk's own folder so its libraries stay out of the start. Each file is loaded once and kept for the run.
struct DeskPlugin
{
    // The plugin's root object; null when it could not be loaded or is not the plugin asked for.
    QObject *root = nullptr;
    // Why it could not be loaded, for the log.
    QString error;

    // Loads file; a root without the invokable method entry (as "createSpeaker()") is refused as
    // not being the desk's plugin of that kind ("camera", "speech").
    static DeskPlugin load(const QString &file, const char *entry, const QString &kind);

    // Where the plugin is: chosen (set only by a test's code) when set, else fileName in the
    // application's own folder. No other folder is searched: a path of the build folder, compiled
    // into the program, would load whatever is found there on the machine that runs it.
    static QString locate(const QString &chosen, const QString &fileName);
};
