// The icons' outlines: SVG path data as the icon sources write it (numbers run together, commands
// repeat without their letter, relative and smooth segments) read into the points it means, and
// every icon the screens name drawn inside its 24 × 24 grid.

#include "ui/icon_item.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The path's points (every element, curve control points included), as "x,y" texts.
QStringList points(const QPainterPath &path)
{
    QStringList list;
    for (int i = 0; i < path.elementCount(); ++i)
        list.append(QStringLiteral("%1,%2").arg(path.elementAt(i).x).arg(path.elementAt(i).y));
    return list;
}

} // namespace

class IconTest : public QObject
{
    Q_OBJECT
private slots:
    void pathDataReadsAsTheIconsWriteIt_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("expected"); // empty: unreadable
        QTest::newRow("lines, horizontal and vertical")
            << "M2 3h4v5H1z" << QStringList{"2,3", "6,3", "6,8", "1,8", "2,3"};
        QTest::newRow("pairs after a relative move are relative lines")
            << "m1 1 2 0 0 2z" << QStringList{"1,1", "3,1", "3,3", "1,1"};
        QTest::newRow("numbers run together") << "M1.5.5l-.5 1" << QStringList{"1.5,0.5", "1,1.5"};
        QTest::newRow("smooth curve mirrors the last control point")
            << "M0 0c1 0 2 1 2 2s-1 2-2 2" << QStringList{"0,0", "1,0", "2,1", "2,2", "2,3", "1,4", "0,4"};
        QTest::newRow("a new subpath after a close starts from the start")
            << "M4 4h2v2zm1 1h1" << QStringList{"4,4", "6,4", "6,6", "4,4", "5,5", "6,5"};
        QTest::newRow("exponent") << "M1e1 2E-1" << QStringList{"10,0.2"};
        QTest::newRow("numbers before any command") << "12 3" << QStringList();
        QTest::newRow("a point missing its y") << "M1" << QStringList();
        QTest::newRow("an unknown command") << "M1 2 X3 4" << QStringList();
    }
    void pathDataReadsAsTheIconsWriteIt()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, expected);
        const auto path = IconItem::parsePathData(data);
        QCOMPARE(path.has_value(), !expected.isEmpty());
        if (path)
            QCOMPARE(points(*path), expected);
    }

    // Every icon the screens use reads, fills a fair part of its grid and stays inside it, with
    // the holes of the lock and the person's outline left open.
    void everyIconDrawsInsideItsGrid_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"person", "lock", "refresh", "storefront", "logout", "wifi_off", "system_update", "fullscreen", "close"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyIconDrawsInsideItsGrid()
    {
        QFETCH(QString, name);
        const QPainterPath outline = IconItem::outline(name);
        QVERIFY(!outline.isEmpty());
        const QRectF bounds = outline.boundingRect();
        QVERIFY2(QRectF(0, 0, 24, 24).contains(bounds), qPrintable(name));
        QVERIFY(bounds.width() >= 12 && bounds.height() >= 12);

        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        painter.fillPath(outline, Qt::black);
        painter.end();
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += qAlpha(image.pixel(x, y)) > 128;
        // A drawn glyph, not a filled square and not a hairline.
        QVERIFY2(covered > 48 * 48 / 10 && covered < 48 * 48 * 7 / 10, qPrintable(QString::number(covered)));
        if (name == QLatin1String("lock")) // the keyhole is open
            QCOMPARE(qAlpha(image.pixel(24, 30)), 0);
    }

    void unknownNameDrawsNothing() { QVERIFY(IconItem::outline(QStringLiteral("no-such-icon")).isEmpty()); }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    IconTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_icon.moc"
