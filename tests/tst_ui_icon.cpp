// The desk's icons: one SVG file a name under ui/icons, drawn by AppIcon. Every name a screen asks
// for has its file, every file draws a glyph inside its 24 × 24 grid, and an icon on screen shows its
// own outline in its own colour at its own size, sharp on a screen of another pixel ratio too.

#include "view_test.h"

#include "features/checkout/order_feature_flows.h"
#include "features/checkout/payment_flows.h"
#include "features/kitchen/kitchen_flows.h"
#include "features/members/member_flows.h"
#include "features/members/member_hub_sheet_model.h"
#include "features/orders/orders_flows.h"
#include "features/pos/top_bar/top_bar_flows.h"
#include "features/pos/workbench_flows.h"
#include "features/reports/report_flows.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString iconFolder = QStringLiteral(":/CanteenDesk/ui/icons/");

QString iconFile(const QString &name)
{
    return iconFolder + name + QStringLiteral(".svg");
}

// The icon's outline filled in color at size device pixels, over white: what the screen should show.
QImage expectedIcon(const QString &name, const QColor &color, int size)
{
    QImageReader reader(iconFile(name));
    reader.setScaledSize(QSize(size, size));
    QImage shape = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&shape);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shape.rect(), color);
    tint.end();
    QImage expected(size, size, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.drawImage(0, 0, shape);
    painter.end();
    return expected;
}

// The largest difference of one colour channel between two images of one size.
int worstDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The string literals of a text, as a QML or C++ line writes them.
QStringList literals(const QString &text)
{
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\""));
    QStringList found;
    for (auto it = literal.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

// Where each icon name is asked for ("name" → "file:line"): the QML's icon names (an AppIcon's
// name, any iconName), the icons of the page actions' tables and the member hub's tiles.
QMultiMap<QString, QString> iconNamesInUse()
{
    static const QRegularExpression iconName(QStringLiteral("^\\s*(?:property\\s+string\\s+)?iconName\\s*:(.*)$"));
    static const QRegularExpression name(QStringLiteral("^\\s*name\\s*:(.*)$"));
    static const QRegularExpression appIconOpens(QStringLiteral("\\bAppIcon\\s*\\{"));
    static const QRegularExpression inlineName(QStringLiteral("(?:^|;)\\s*name\\s*:([^;}]*)"));
    static const QRegularExpression anIconName(QStringLiteral("^[a-z][a-z0-9_]*$"));
    QMultiMap<QString, QString> used;
    const QString sources = qEnvironmentVariable("CANTEEN_SOURCE_DIR") + QStringLiteral("/src");
    for (QDirIterator it(sources, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        int appIconDepth = -1; // the brace depth inside the AppIcon being read, else -1
        int depth = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            QString value;
            if (const auto m = iconName.match(line); m.hasMatch())
                value = m.captured(1);
            else if (const auto m = name.match(line); m.hasMatch() && appIconDepth == depth)
                value = m.captured(1);
            if (const auto m = appIconOpens.match(line); m.hasMatch()) {
                // The one-line form: AppIcon { name: "x"; size: ... }
                const QString inner = line.mid(m.capturedEnd());
                if (const auto n = inlineName.match(inner); n.hasMatch())
                    value = n.captured(1);
                if (!inner.contains(u'}'))
                    appIconDepth = depth + 1;
            }
            for (const QString &literal : literals(value))
                if (anIconName.match(literal).hasMatch())
                    used.insert(literal, QDir(sources).relativeFilePath(path) + u':' + QString::number(i + 1));
            depth += int(line.count(u'{')) - int(line.count(u'}'));
            if (appIconDepth > depth)
                appIconDepth = -1;
        }
    }
    const QList<const QList<PageAction> *> tables{
        &OrderFeatureFlows::actions(), &PaymentFlows::actions(), &KitchenFlows::actions(),   &MemberFlows::actions(),
        &OrdersFlows::actions(),       &TopBarFlows::actions(),  &WorkbenchFlows::actions(), &ReportFlows::actions()};
    for (const QList<PageAction> *table : tables)
        for (const PageAction &action : *table)
            if (!action.icon.isEmpty())
                used.insert(action.icon, QStringLiteral("the action ") + action.key);
    for (const QVariant &tile : MemberHubSheetModel(nullptr).tiles())
        used.insert(tile.toMap().value(QStringLiteral("icon")).toString(),
                    QStringLiteral("the member hub's tile ") + tile.toMap().value(QStringLiteral("key")).toString());
    return used;
}

QStringList iconFileNames()
{
    QStringList names;
    for (const QString &file : QDir(iconFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

} // namespace

class IconTest : public QObject
{
    Q_OBJECT
private slots:
    // A name a screen or an action asks for that has no file (a misspelling, a file not added)
    // shows nothing: each has its file.
    void everyNameInUseHasItsFile()
    {
        const QMultiMap<QString, QString> used = iconNamesInUse();
        // The reading of the sources finds the names in each of their forms.
        for (const QString &known :
             {QStringLiteral("chevron_right"), QStringLiteral("hotel"), QStringLiteral("fullscreen_exit"),
              QStringLiteral("flash_off"), QStringLiteral("delivery_dining")})
            QVERIFY2(used.contains(known), qPrintable(known));
        QStringList missing;
        for (const QString &name : used.uniqueKeys())
            if (!QFile::exists(iconFile(name)))
                missing.append(name + QStringLiteral(" (") + QStringList(used.values(name)).join(QStringLiteral(", "))
                               + u')');
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no icon file for ") + missing.join(QStringLiteral("; "))));
    }

    // Every icon file reads as a drawn glyph inside its grid (not a filled square, not a hairline),
    // with the holes of the lock left open.
    void everyIconDrawsInsideItsGrid_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = iconFileNames();
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyIconDrawsInsideItsGrid()
    {
        QFETCH(QString, name);
        QImageReader reader(iconFile(name));
        QCOMPARE(reader.size(), QSize(24, 24));
        reader.setScaledSize(QSize(48, 48));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY2(covered > 48 * 48 / 25 && covered < 48 * 48 * 7 / 10, qPrintable(QString::number(covered)));
        if (name == QLatin1String("lock")) // the keyhole is open
            QCOMPARE(qAlpha(image.pixel(24, 30)), 0);
    }

    // Icons on screen each show their own outline in their own colour at their own size; a new
    // colour or size shows at once, on the icon it was given to alone. On a screen of pixel ratio 2
    // each is drawn at twice the pixels, not a blurred enlargement.
    void iconsInAWindowDrawTheirOwnPixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }
    void iconsInAWindowDrawTheirOwnPixels()
    {
        QFETCH(qreal, ratio);
        if (qGuiApp->devicePixelRatio() != ratio) {
            // The ratio is the process's: a process of its own shows this row.
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("iconsInAWindowDrawTheirOwnPixels:") + QTest::currentDataTag()});
            QVERIFY(child.waitForFinished(60000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            QVERIFY2(output.contains("Totals: 3 passed"), output.constData()); // init, the row, cleanup
            return;
        }

        struct Shown
        {
            QString name;
            QColor color;
            int size;
        };
        const QColor red(0xB7, 0x1C, 0x1C), teal(0x00, 0x69, 0x5C), faint(0, 0, 0, 0x61);
        QList<Shown> shown{{QStringLiteral("add"), red, 24},    {QStringLiteral("add"), red, 24},
                           {QStringLiteral("add"), teal, 24},   {QStringLiteral("add"), red, 16},
                           {QStringLiteral("delete"), red, 24}, {QStringLiteral("print"), faint, 18}};
        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData("import CanteenDesk\nAppIcon {}\n", QUrl(QStringLiteral("qrc:/icon-test/Icon.qml")));
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(40 * int(shown.size()), 40);
        QList<QQuickItem *> icons;
        for (int i = 0; i < shown.size(); ++i) {
            auto *icon = qobject_cast<QQuickItem *>(component.create());
            QVERIFY2(icon, qPrintable(component.errorString()));
            icon->setParent(&window);
            icon->setParentItem(window.contentItem());
            icon->setProperty("name", shown[i].name);
            icon->setProperty("color", shown[i].color);
            icon->setProperty("size", shown[i].size);
            icon->setPosition(QPointF(40 * i + 4, 8));
            icons.append(icon);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto check = [&](const QImage &grabbed) {
            QCOMPARE(grabbed.width(), qRound(window.width() * ratio));
            for (int i = 0; i < shown.size(); ++i) {
                const int size = qRound(shown[i].size * ratio);
                const QImage got = grabbed.copy(qRound((40 * i + 4) * ratio), qRound(8 * ratio), size, size)
                                       .convertToFormat(QImage::Format_RGB32);
                const int worst = worstDifference(got, expectedIcon(shown[i].name, shown[i].color, size));
                QVERIFY2(worst <= 2, qPrintable(QStringLiteral("icon %1 is off by %2").arg(i).arg(worst)));
            }
        };
        check(window.grabWindow());
        if (QTest::currentTestFailed())
            return;

        shown[0].color = teal;
        icons[0]->setProperty("color", teal);
        shown[3].size = 24;
        icons[3]->setProperty("size", 24);
        check(window.grabWindow());
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    IconTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_icon.moc"
