#pragma once

class Registry;
class UpdateService;

// Registry entry "updateServiceProvider": the one update service of the run, over the configured
// transport of ApiClient::instance(), made on first use. Its installer is the host's
// "vantok/installer" channel, else the desktop's default handler.
UpdateService *updateServiceProvider(Registry &registry);
UpdateService *updateServiceProvider();
