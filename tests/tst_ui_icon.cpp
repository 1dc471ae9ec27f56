// The icons' outlines: SVG path data as the icon sources write it (numbers run together, commands
// repeat without their letter, relative and smooth segments) read into the points it means, and
// every icon the screens name drawn inside its 24 × 24 grid.

#include "ui/icon_item.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QQuickWindow>

#include <QTest>
#include <algorithm>
#include <cmath>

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
        QTest::newRow("explicit plus signs") << "M+1+2.5e+1" << QStringList{"1,25"};
        QTest::newRow("a sign alone is no number") << "M1 -" << QStringList();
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

    // Arcs as SVG draws them: the sweep flag picks the side, the large flag the longer way round,
    // and radii too small to reach the end point grow just enough.
    void arcsFollowTheirFlags_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QPointF>("halfway");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("half circle, sweep 1 goes over the top")
            << "M0 0a1 1 0 0 1 2 0" << QPointF(1, -1) << QRectF(0, -1, 2, 1);
        QTest::newRow("half circle, sweep 0 goes under") << "M0 0a1 1 0 0 0 2 0" << QPointF(1, 1) << QRectF(0, 0, 2, 1);
        QTest::newRow("radius too small is scaled up")
            << "M0 0A0.5 0.5 0 0 1 2 0" << QPointF(1, -1) << QRectF(0, -1, 2, 1);
        QTest::newRow("two halves make a circle")
            << "M13 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18z" << QPointF(13, 21) << QRectF(4, 3, 18, 18);
    }
    void arcsFollowTheirFlags()
    {
        QFETCH(QString, data);
        QFETCH(QPointF, halfway);
        QFETCH(QRectF, bounds);
        const auto path = IconItem::parsePathData(data);
        QVERIFY(path);
        const QPointF middle = path->pointAtPercent(0.5);
        QVERIFY2(QLineF(middle, halfway).length() < 0.05,
                 qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));
        const QRectF got = path->boundingRect();
        QVERIFY2(std::abs(got.left() - bounds.left()) < 0.05 && std::abs(got.top() - bounds.top()) < 0.05
                     && std::abs(got.width() - bounds.width()) < 0.05
                     && std::abs(got.height() - bounds.height()) < 0.05,
                 qPrintable(
                     QStringLiteral("%1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
    }

    // Every icon of the desk reads, fills a fair part of its grid and stays inside it, with
    // the holes of the lock and the person's outline left open.
    void everyIconDrawsInsideItsGrid_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : IconItem::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyIconDrawsInsideItsGrid()
    {
        QFETCH(QString, name);
        const QPainterPath outline = IconItem::outline(name);
        QVERIFY(!outline.isEmpty());
        const QRectF bounds = outline.boundingRect();
        QVERIFY2(QRectF(0, 0, 24, 24).contains(bounds), qPrintable(name));
        QVERIFY(std::max(bounds.width(), bounds.height()) >= 12);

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
        QVERIFY2(covered > 48 * 48 / 25 && covered < 48 * 48 * 7 / 10, qPrintable(QString::number(covered)));
        if (name == QLatin1String("lock")) // the keyhole is open
            QCOMPARE(qAlpha(image.pixel(24, 30)), 0);
    }

    void unknownNameDrawsNothing() { QVERIFY(IconItem::outline(QStringLiteral("no-such-icon")).isEmpty()); }

    // A window draws its icons from one texture per name, colour and size: each icon still shows
    // its own outline in its own colour at its own size, and a new colour or size shows at once,
    // on the icon it was given to alone. A window opened after the first has closed draws afresh.
    void iconsInAWindowDrawTheirOwnPixels_data()
    {
        QTest::addColumn<int>("windows");
        QTest::newRow("one window") << 1;
        QTest::newRow("a window after another") << 2;
    }
    void iconsInAWindowDrawTheirOwnPixels()
    {
        QFETCH(int, windows);
        for (int w = 1; w < windows; ++w) {
            QQuickWindow earlier;
            auto *icon = new IconItem(earlier.contentItem());
            icon->setName(QStringLiteral("add"));
            icon->setColor(Qt::black);
            icon->setSize(QSizeF(24, 24));
            earlier.resize(40, 40);
            earlier.show();
            QVERIFY(QTest::qWaitForWindowExposed(&earlier));
            (void)earlier.grabWindow();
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
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(40 * int(shown.size()), 40);
        QList<IconItem *> icons;
        for (int i = 0; i < shown.size(); ++i) {
            auto *icon = new IconItem(window.contentItem());
            icon->setName(shown[i].name);
            icon->setColor(shown[i].color);
            icon->setSize(QSizeF(shown[i].size, shown[i].size));
            icon->setPosition(QPointF(40 * i + 4, 8));
            icons.append(icon);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto check = [&](const QImage &grabbed) {
            for (int i = 0; i < shown.size(); ++i) {
                const int size = shown[i].size;
                QImage expected(size, size, QImage::Format_RGB32);
                expected.fill(Qt::white);
                QPainter painter(&expected);
                painter.drawImage(0, 0,
                                  IconItem::paint(IconItem::outline(shown[i].name), shown[i].color, QSize(size, size)));
                painter.end();
                const QImage got = grabbed.copy(40 * i + 4, 8, size, size).convertToFormat(QImage::Format_RGB32);
                int worst = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                    }
                QVERIFY2(worst <= 2, qPrintable(QStringLiteral("icon %1 is off by %2").arg(i).arg(worst)));
            }
        };
        check(window.grabWindow());
        if (QTest::currentTestFailed())
            return;

        shown[0].color = teal;
        icons[0]->setColor(teal);
        shown[3].size = 24;
        icons[3]->setSize(QSizeF(24, 24));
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
