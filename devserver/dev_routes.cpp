// Routes of the dev back-end itself.
#include "dev_server.h"

static DevRoutes devRoutes([](DevServer &server) {
    server.route("GET", QStringLiteral("/api/dev/ping"), [](DevServer &, const DevRequest &) {
        return DevResponse::ok(QJsonObject{{"pong", true}});
    });
});
