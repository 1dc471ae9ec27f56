#pragma once

class QQmlApplicationEngine;
class QQmlEngine;

// Composition root of the desk: everything main() sets up before the first frame, shared with the
// start-up tests so they run the application as it ships.
namespace AppSetup {

// Application-wide settings that must precede the QGuiApplication (style, attributes).
void beforeApplication();

// Makes the desk's QML module importable in engine (it is a static plugin under qrc:/).
void prepareEngine(QQmlEngine &engine);

// Starts the long-lived services and loads the root window into engine.
// Returns false when the root QML could not be loaded.
bool start(QQmlApplicationEngine &engine);

} // namespace AppSetup
