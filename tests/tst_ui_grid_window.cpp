// The grid list's virtualiser: rows laid out for groups of items in columns, the rows a view
// reaches as it scrolls, rows placed into the list model's slotRows so items are reused, and which
// part of the list the viewport asks for after a scroll, a new height or a new layout.

#include "ui/grid_window.h"

#include <QTest>

#include <algorithm>

namespace {

// Groups of these sizes, keyed 1, 2, ... in order.
QList<GridWindow::Group> groupsOf(const QList<int> &sizes)
{
    QList<GridWindow::Group> groups;
    for (qsizetype g = 0; g < sizes.size(); ++g)
        groups.append({QString::number(g + 1), sizes.at(g)});
    return groups;
}

// Headers 30 high, items 100, 12 under a row of items and 16 under a group's last.
GridWindow::Metrics metrics(int columns)
{
    return GridWindow::Metrics{columns, 30, 100, 12, 16};
}

// "h1@0" for a header; "c1:0 0+2@30" for a row of two items from the group's first, " last" after
// a group's last row.
QString rowText(const GridRow &row)
{
    if (row.header)
        return row.key + QStringLiteral(" g%1@%2").arg(row.group).arg(row.top);
    return row.key
           + QStringLiteral(" g%1 %2+%3%4@%5")
                 .arg(row.group)
                 .arg(row.firstItem)
                 .arg(row.itemCount)
                 .arg(row.lastOfGroup ? QStringLiteral(" last") : QString())
                 .arg(row.top);
}

QStringList keysOf(const QList<GridRow> &rows)
{
    QStringList keys;
    for (const GridRow &row : rows)
        keys.append(row.key);
    return keys;
}

// "c1:0/2": a row of two items; "h1": a header.
GridRow rowOf(const QString &text)
{
    GridRow row;
    const QStringList parts = text.split(u'/');
    row.key = parts.at(0);
    row.header = row.key.startsWith(u'h');
    row.itemCount = parts.value(1).toInt();
    return row;
}

// "s0=c1:0/2" a slot shown with that row, "s0-c1:0/2" kept but not shown.
QStringList slotsText(const QList<GridRow> &slotRows)
{
    QStringList out;
    for (const GridRow &row : slotRows)
        out.append(row.slot + (row.shown ? u'=' : u'-') + row.key
                   + (row.header ? QString() : u'/' + QString::number(row.itemCount)));
    return out;
}

} // namespace

class TestGridWindow : public QObject
{
    Q_OBJECT

private slots:
    // N items to a group in C columns: each header, then the items C at a time, each row placed
    // under the one before with its gap.
    void layout_data()
    {
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("height");
        QTest::newRow("five in two columns")
            << QList<int>{5} << 2 << QStringList{"h1 g0@0", "c1:0 g0 0+2@30", "c1:1 g0 2+2@142", "c1:2 g0 4+1 last@254"}
            << 370.0;
        QTest::newRow("rows filled exactly")
            << QList<int>{4} << 2 << QStringList{"h1 g0@0", "c1:0 g0 0+2@30", "c1:1 g0 2+2 last@142"} << 258.0;
        QTest::newRow("two groups: the wider gap between them")
            << QList<int>{3, 2} << 2
            << QStringList{"h1 g0@0", "c1:0 g0 0+2@30", "c1:1 g0 2+1 last@142", "h2 g1@258", "c2:0 g1 0+2 last@288"}
            << 404.0;
        QTest::newRow("a row wider than the group")
            << QList<int>{2} << 5 << QStringList{"h1 g0@0", "c1:0 g0 0+2 last@30"} << 146.0;
        QTest::newRow("one column") << QList<int>{2} << 1
                                    << QStringList{"h1 g0@0", "c1:0 g0 0+1@30", "c1:1 g0 1+1 last@142"} << 258.0;
        QTest::newRow("an empty group: its header alone")
            << QList<int>{0, 1} << 3 << QStringList{"h1 g0@0", "h2 g1@30", "c2:0 g1 0+1 last@60"} << 176.0;
        QTest::newRow("no width yet: no rows") << QList<int>{3} << 0 << QStringList{} << 0.0;
    }
    void layout()
    {
        QFETCH(QList<int>, groups);
        QFETCH(int, columns);
        QFETCH(QStringList, rows);
        QFETCH(double, height);
        const QList<GridRow> laid = GridWindow::layout(groupsOf(groups), metrics(columns));
        QStringList text;
        for (const GridRow &row : laid)
            text.append(rowText(row));
        QCOMPARE(text, rows);
        QCOMPARE(laid.isEmpty() ? 0.0 : laid.constLast().top + laid.constLast().height, height);
    }

    // The rows a view reaches as it scrolls down the list: those cut at either edge are in, a row
    // ending at the view's top or starting at its bottom is out.
    void within_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<QStringList>("keys");
        // Rows: h1 0-30, c1:0 30-142, c1:1 142-258, h2 258-288, c2:0 288-404.
        QTest::newRow("above the list") << -320.0 << 20.0 << QStringList{"h1"};
        QTest::newRow("the top") << 0.0 << 100.0 << QStringList{"h1", "c1:0"};
        QTest::newRow("a row starting at the bottom is out") << 0.0 << 142.0 << QStringList{"h1", "c1:0"};
        QTest::newRow("a row ending at the top is out") << 142.0 << 200.0 << QStringList{"c1:1"};
        QTest::newRow("rows cut at both edges") << 150.0 << 260.0 << QStringList{"c1:1", "h2"};
        QTest::newRow("the end") << 300.0 << 500.0 << QStringList{"c2:0"};
        QTest::newRow("all of it") << -10.0 << 900.0 << QStringList{"h1", "c1:0", "c1:1", "h2", "c2:0"};
        QTest::newRow("below the list") << 404.0 << 900.0 << QStringList{};
    }
    void within()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(QStringList, keys);
        const QList<GridRow> all = GridWindow::layout(groupsOf({3, 2}), metrics(2));
        QCOMPARE(keysOf(GridWindow::within(all, top, bottom)), keys);
    }

    // Rows coming into view take over the slotRows of rows gone.
    void intoSlots_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("placed");
        QTest::newRow("none held: a slot each")
            << QStringList{} << QStringList{"h1", "c1:0/1"} << QStringList{"s0=h1", "s1=c1:0/1"};
        QTest::newRow("rows that stay keep their slotRows; a new one takes the slot left")
            << QStringList{"s0=c1:0/2", "s1=c1:1/2"} << QStringList{"c1:1/2", "c1:2/2"}
            << QStringList{"s0=c1:2/2", "s1=c1:1/2"};
        QTest::newRow("a header takes a header's slot, items a slot of items")
            << QStringList{"s0=c1:0/2", "s1=h1"} << QStringList{"h2", "c2:0/2"} << QStringList{"s0=c2:0/2", "s1=h2"};
        QTest::newRow("a slot with delegates for all the items first")
            << QStringList{"s0=c1:1/1", "s1=c1:0/4"} << QStringList{"c2:0/4"} << QStringList{"s0-c1:1/1", "s1=c2:0/4"};
        QTest::newRow("a slot kept but not shown is taken again")
            << QStringList{"s0-c1:0/2", "s1=h1"} << QStringList{"h1", "c3:0/2"} << QStringList{"s0=c3:0/2", "s1=h1"};
        QTest::newRow("none left of its kind: a slot at the end")
            << QStringList{"s0=h1"} << QStringList{"h1", "c1:0/3"} << QStringList{"s0=h1", "s1=c1:0/3"};
        QTest::newRow("slotRows no row takes keep what they held")
            << QStringList{"s0=h1", "s1=c1:0/2", "s2=c1:1/2"} << QStringList{"c1:1/2"}
            << QStringList{"s0-h1", "s1-c1:0/2", "s2=c1:1/2"};
    }
    void intoSlots()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, placed);
        QList<GridRow> heldRows;
        for (const QString &slot : held) {
            const qsizetype mark = slot.indexOf(u'=') >= 0 ? slot.indexOf(u'=') : slot.indexOf(u'-');
            GridRow row = rowOf(slot.mid(mark + 1));
            row.slot = slot.left(mark);
            row.shown = slot.at(mark) == u'=';
            row.itemSlots = row.itemCount;
            heldRows.append(row);
        }
        QList<GridRow> wantedRows;
        for (const QString &text : wanted)
            wantedRows.append(rowOf(text));
        QCOMPARE(slotsText(GridWindow::intoSlots(heldRows, wantedRows)), placed);
    }

    // A slot keeps delegates for the most items it has held, so a wide row taking it later finds
    // them made.
    void slotKeepsItsWidestRow()
    {
        QList<GridRow> slotRows = GridWindow::intoSlots<GridRow>({}, {rowOf("c1:0/4")});
        slotRows = GridWindow::intoSlots(slotRows, {rowOf("c1:1/1")});
        QCOMPARE(slotsText(slotRows), QStringList{"s0=c1:1/1"});
        QCOMPARE(slotRows.at(0).itemSlots, 4);
    }

    // Scrolling a long list a step at a time: what is shown is always the rows in reach, each once,
    // and there are as many slotRows of each kind (headers, rows of items) as the most rows of that
    // kind ever in reach at once.
    void scrollReusesSlots_data()
    {
        QTest::addColumn<double>("step");
        QTest::newRow("a slow scroll") << 7.0;
        QTest::newRow("a row at a time") << 112.0;
        QTest::newRow("a jump past the window") << 900.0;
    }
    void scrollReusesSlots()
    {
        QFETCH(double, step);
        const QList<GridRow> all = GridWindow::layout(groupsOf({9, 1, 14, 6, 0, 11, 3}), metrics(3));
        const double end = all.constLast().top + all.constLast().height;
        const double view = 300;
        const auto headers = [](const QList<GridRow> &rows) {
            return std::count_if(rows.cbegin(), rows.cend(), [](const GridRow &row) { return row.header; });
        };
        QList<GridRow> slotRows;
        qsizetype mostHeaders = 0;
        qsizetype mostItemRows = 0;
        for (double top = 0; top < end; top += step) {
            const QList<GridRow> wanted = GridWindow::within(all, top, top + view);
            mostHeaders = std::max<qsizetype>(mostHeaders, headers(wanted));
            mostItemRows = std::max<qsizetype>(mostItemRows, wanted.size() - headers(wanted));
            slotRows = GridWindow::intoSlots(slotRows, wanted);
            QStringList shown;
            for (const GridRow &row : slotRows) {
                if (row.shown)
                    shown.append(row.key);
                QVERIFY(row.itemSlots >= (row.shown ? row.itemCount : 0));
            }
            std::sort(shown.begin(), shown.end());
            QStringList expected = keysOf(wanted);
            std::sort(expected.begin(), expected.end());
            QCOMPARE(shown, expected);
        }
        QVERIFY(mostItemRows > 0);
        QCOMPARE(headers(slotRows), mostHeaders);
        QCOMPARE(slotRows.size() - headers(slotRows), mostItemRows);
    }

    // The part of the list the viewport asks for: after a scroll the view and a screen's part
    // around it (half the view, at least 320) at once; after a new height or layout the view
    // first and the part around it once the pause is over.
    void viewportAsksForTheRowsAround_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<double>>("asked");
        QTest::addColumn<bool>("aheadLater");
        QTest::newRow("a scroll") << "scroll 400" << QList<double>{80, 1020} << false;
        QTest::newRow("a scroll in a tall view: half its height around it")
            << "height 1000|scroll 100" << QList<double>{-400, 1600} << false;
        QTest::newRow("a new height") << "height 500" << QList<double>{0, 500} << true;
        QTest::newRow("a new layout") << "relayout" << QList<double>{0, 300} << true;
        QTest::newRow("a new layout, then a scroll before the pause")
            << "relayout|scroll 50" << QList<double>{-270, 670} << false;
        QTest::newRow("the rows around follow the pause") << "height 500|ahead" << QList<double>{-320, 820} << false;
    }
    void viewportAsksForTheRowsAround()
    {
        QFETCH(QString, change);
        QFETCH(QList<double>, asked);
        QFETCH(bool, aheadLater);
        QList<double> last;
        GridViewport viewport([&last](double top, double bottom) { last = {top, bottom}; });
        viewport.setViewport(0, 300);
        viewport.showAhead();
        for (const QString &step : change.split(u'|')) {
            const QStringList words = step.split(u' ');
            if (words.at(0) == QLatin1String("scroll"))
                viewport.setViewport(words.at(1).toDouble(), viewport.height());
            else if (words.at(0) == QLatin1String("height"))
                viewport.setViewport(viewport.top(), words.at(1).toDouble());
            else if (words.at(0) == QLatin1String("relayout"))
                viewport.relayout();
            else
                viewport.showAhead();
        }
        QCOMPARE(last, asked);
        QCOMPARE(viewport.aheadPending(), aheadLater);
    }
};

QTEST_GUILESS_MAIN(TestGridWindow)
#include "tst_ui_grid_window.moc"
