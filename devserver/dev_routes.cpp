// Routes of the dev back-end itself.
//
// POST /api/dev/faults {"method": "POST", "path": "/dish_order_pay_records", "mode": "drop",
// "delay_ms": 0, "times": 1} spoils the next matching answers after the request was carried out:
// "drop" closes the connection, "empty" answers 200 without a body, "html502" answers a gateway's
// HTML page, "delay" answers delay_ms later. DELETE /api/dev/faults drops them all.
#include "dev_server.h"

#include <algorithm>

namespace {

DevResponse addFault(DevServer &server, const DevRequest &request)
{
    const QJsonObject body = request.bodyObject();
    static const QHash<QString, DevFault::Mode> modes{{QStringLiteral("drop"), DevFault::Mode::Drop},
                                                      {QStringLiteral("empty"), DevFault::Mode::Empty},
                                                      {QStringLiteral("html502"), DevFault::Mode::Html502},
                                                      {QStringLiteral("delay"), DevFault::Mode::Delay}};
    const QString mode = body.value("mode").toString();
    const QString path = body.value("path").toString();
    if (!modes.contains(mode) || path.isEmpty())
        return DevResponse::fail(1, QStringLiteral("mode 须为 drop、empty、html502 或 delay，path 不能为空"));
    DevFault fault;
    fault.method = body.value("method").toString(QStringLiteral("POST")).toUpper().toLatin1();
    fault.pathSuffix = path;
    fault.mode = modes.value(mode);
    fault.delayMs = std::clamp(body.value("delay_ms").toInt(0), 0, 120'000);
    fault.times = std::max(1, body.value("times").toInt(1));
    server.addFault(fault);
    return DevResponse::ok();
}

} // namespace

static DevRoutes devRoutes([](DevServer &server) {
    server.route("GET", QStringLiteral("/api/dev/ping"), [](DevServer &, const DevRequest &) {
        return DevResponse::ok(QJsonObject{{"pong", true}});
    });
    server.route("POST", QStringLiteral("/api/dev/faults"), addFault);
    server.route("DELETE", QStringLiteral("/api/dev/faults"), [](DevServer &server, const DevRequest &) {
        server.clearFaults();
        return DevResponse::ok();
    });
});
