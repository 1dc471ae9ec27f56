#pragma once

class ApiTransport;
class Clock;
class Registry;
class SessionStore;
class UpdateService;

// An update service wired as the desk ships it: the installer is the host's "vantok/installer"
// channel, else the desktop's default handler.
UpdateService *createUpdateService(ApiTransport *transport, SessionStore *session, Clock *clock);

// Registry entry "updateServiceProvider": the one update service of the run, over the configured
// transport of ApiClient::instance(), made on first use (createUpdateService).
UpdateService *updateServiceProvider(Registry &registry);
UpdateService *updateServiceProvider();
