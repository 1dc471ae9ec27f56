// Self-update of the desk: the version check and a small package file to download.
//   GET /api/app/version                   the offer of seed "app_version", with the package's
//                                          address, size and digests
//   GET /api/app/package/<file>.apk        the package bytes (generated, not a real installer)
#include "dev_server.h"

#include <QCryptographicHash>

namespace {

// The same bytes on every run, so a package downloaded earlier still verifies.
QByteArray packageBytes(qint64 size)
{
    // A package_size of 0 or below still gives one byte, so the package is never empty.
    QByteArray bytes(qMax<qint64>(size, 1), Qt::Uninitialized);
    // The start value must not be zero: shifting and xoring zero gives zero again, and every byte
    // would be the same.
    quint32 state = 0x2545F491u;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Each round feeds the state through three shift-and-xor steps and keeps its low byte. The
        // state is unsigned, so bits shifted out at the top are simply dropped.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xFF);
    }
    return bytes;
}

const QByteArray &package(const DevServer &server)
{
    // Built on the first call and kept until the process ends. The version route and the download
    // thus work on the same bytes, and the size and digests offered match what is delivered. A
    // package_size that is missing or not a whole number gives 262144 bytes.
    static const QByteArray bytes = packageBytes(server.seed()
                                                     .value(QStringLiteral("app_version"))
                                                     .toObject()
                                                     .value(QStringLiteral("package_size"))
                                                     .toInteger(262144));
    return bytes;
}

QString packageName(const QJsonObject &version)
{
    // Only the part before the plus sign is used: "1.4.2+37" gives canteen-1.4.2.apk. A missing
    // name, or one that starts with the plus sign, gives canteen-dev.apk.
    QString name = version.value(QStringLiteral("latest_version_name")).toString().section(QLatin1Char('+'), 0, 0);
    return QStringLiteral("canteen-%1.apk").arg(name.isEmpty() ? QStringLiteral("dev") : name);
}

} // namespace

static DevRoutes updateRoutes([](DevServer &server) {
    server.route("GET", QStringLiteral("/api/app/version"), [](DevServer &server, const DevRequest &) {
        const QJsonObject version = server.seed().value(QStringLiteral("app_version")).toObject();
        const QByteArray &bytes = package(server);
        const QList<quint16> ports = server.serverPorts();
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(ports.isEmpty() ? 0 : ports.first());
        QJsonObject data;
        // A field the seed lacks is left out of the reply instead of being sent as null.
        for (const QString &key : {QStringLiteral("latest_version_name"), QStringLiteral("latest_version_code"),
                                   QStringLiteral("min_supported_version_code"), QStringLiteral("force_update"),
                                   QStringLiteral("changelog")})
            if (version.contains(key))
                data.insert(key, version.value(key));
        // The link is built with packageName, the same function the download route compares
        // against, so the two cannot drift apart.
        data.insert(QStringLiteral("download_url"), base + QStringLiteral("/api/app/package/") + packageName(version));
        data.insert(QStringLiteral("file_size"), bytes.size());
        // The digests are computed from the generated bytes, so a change of package_size needs no
        // digests edited in the seed.
        data.insert(QStringLiteral("md5"),
                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        data.insert(QStringLiteral("sha256"),
                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        return DevResponse::ok(data);
    });
    server.route("GET", QStringLiteral("/api/app/package/:file"), [](DevServer &server, const DevRequest &request) {
        const QJsonObject version = server.seed().value(QStringLiteral("app_version")).toObject();
        // Only the file name of the version now on offer is served; any other name gets a 404.
        if (request.params.value(QStringLiteral("file")) != packageName(version))
            return DevResponse::http(404, QStringLiteral("安装包不存在"));
        return DevResponse::raw(200, package(server), "application/vnd.android.package-archive");
    });
});
