// canteen-devserver: a local, in-memory merchant back-end for development.
//   canteen-devserver [--port 8765] [--seed devserver/seed.json]
// Listens on 127.0.0.1 only and logs every request on standard output.

#include "dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTextStream>

// Loads the seed file, builds the server around its JSON object, installs the registered routes
// and then runs the event loop. An unreadable or malformed seed ends the process with 2, and a
// failed listen ends it with 1. Routes go in before listening starts, so the first request already
// finds them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("canteen-devserver"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed data file."), QStringLiteral("file"),
                                  QStringLiteral(CANTEEN_DEVSERVER_DEFAULT_SEED));
    parser.addOption(portOption);
    parser.addOption(seedOption);
    parser.process(app);

    QFile seedFile(parser.value(seedOption));
    if (!seedFile.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "canteen-devserver: cannot read seed file " << seedFile.fileName() << Qt::endl;
        return 2;
    }
    QJsonParseError error{};
    const QJsonDocument seed = QJsonDocument::fromJson(seedFile.readAll(), &error);
    // A seed such as a bare list parses without error, so the top level is tested as well.
    if (error.error != QJsonParseError::NoError || !seed.isObject()) {
        QTextStream(stderr) << "canteen-devserver: seed file is not a JSON object: " << error.errorString() << Qt::endl;
        return 2;
    }

    DevServer server(seed.object());
    DevRoutes::installAll(server);
    // The port in use is the one returned here, which differs from the option when 0 was asked
    // for. A returned 0 means that listening failed.
    const quint16 port = server.listenScreened(QHostAddress::LocalHost, quint16(parser.value(portOption).toUInt()));
    if (port == 0) {
        QTextStream(stderr) << "canteen-devserver: cannot listen on 127.0.0.1:" << parser.value(portOption) << Qt::endl;
        return 1;
    }
    // The first line tells scripts and tests where to connect.
    QTextStream(stdout) << "listening on http://127.0.0.1:" << port << Qt::endl;
    return app.exec();
}
