// The keyed list model: the exact row signals each change of the list sends (never a reset), a
// long run of random lists checked by QAbstractItemModelTester, and views that are still
// building their delegates while the rows change under them.

#include "row_signal_log.h"
#include "view_test.h"

#include "ui/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Compares a list model with the lists it was given, using a short text notation for rows. Test
// texts become Item lists, the lists go into an ItemsModel through its rows member, and what comes
// back through data() is turned into text again and compared. The row signals are held against a
// written expectation for chosen cases, and against a move count worked out separately for random
// ones. The last test puts the same model behind real QML views and reads the delegates. Item is
// the plain record behind a row, and its id is the key.
struct Item
{
    qint64 id = 0;
    QString name;
    int price = 0;
    // Lets the rows test compare whole lists of items with QCOMPARE, so a new field is compared as
    // soon as it is added.
    friend bool operator==(const Item &, const Item &) = default;
};

// Binds Item to the keyed model with one entry per role: a number, the name QML uses, and either a
// member or a function of the item. The price adds a formatter, so a view reads "¥5" where the
// item holds 5.
class ItemsModel : public KeyedListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        PriceRole,
        // Computed from two members, so b at price 5 gives "b5". That is why the expected signals
        // name label beside name and also beside price.
        LabelRole,
    };
    explicit ItemsModel(QObject *parent = nullptr)
        : KeyedListModel(parent)
        , rows(this, &Item::id,
               {{IdRole, "id", &Item::id},
                {NameRole, "name", &Item::name},
                {PriceRole, "price", &Item::price, [](int price) { return QStringLiteral("¥%1").arg(price); }},
                {LabelRole, "label", [](const Item &item) { return item.name + QString::number(item.price); }}})
    {
    }
    // Public because the tests set and append the list straight through it.
    KeyedRows<Item> rows;
};

// "1=a 2=b$5": rows of id 1 named a (price 0) and id 2 named b at price 5; "1 2" names them n.
QList<Item> itemsOf(const QString &text)
{
    QList<Item> items;
    // Skipping empty parts makes "" an empty list; otherwise it would yield one item with id 0.
    for (const QString &token : text.split(u' ', Qt::SkipEmptyParts)) {
        Item item;
        const QStringList idRest = token.split(u'=');
        item.id = idRest.at(0).toLongLong();
        // Both defaults come from value() with a fallback: "2" has no part after "=", so the name
        // is n, and "b" has no part after "$", so the price is 0. "2=b$5" splits into 2, then b
        // and 5.
        const QStringList namePrice = idRest.value(1, QStringLiteral("n")).split(u'$');
        item.name = namePrice.at(0);
        item.price = namePrice.value(1, QStringLiteral("0")).toInt();
        items.append(item);
    }
    return items;
}

// The model's rows as "id=name$price", read through data() as a view reads them.
QStringList shown(const ItemsModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // No separator is added before the price: the formatted "¥5" brings its own sign, which
        // becomes "$5" to match expectedOf.
        out.append(index.data(ItemsModel::IdRole).toString() + u'=' + index.data(ItemsModel::NameRole).toString()
                   + index.data(ItemsModel::PriceRole).toString().replace(u'¥', u'$'));
    }
    return out;
}

// Builds the same text from the items alone, without the model, so a wrong role binding shows up
// as a difference. The arguments are filled in one after another, so a name must not itself
// contain a marker such as %3.
QStringList expectedOf(const QList<Item> &items)
{
    QStringList out;
    for (const Item &item : items)
        out.append(QStringLiteral("%1=%2$%3").arg(item.id).arg(item.name).arg(item.price));
    return out;
}

// Longest increasing run of a list of distinct numbers, the slow way: the fewest moves that turn
// a list into another are its length less this.
int longestRun(const QList<qint64> &seq)
{
    // best[i] is the length of the longest increasing run that ends at i; its members need not be
    // adjacent. For 2 0 1 it becomes 1 1 2, so the result is 2 and one move is enough. An empty
    // list gives 0.
    QList<int> best(seq.size(), 1);
    int longest = 0;
    for (qsizetype i = 0; i < seq.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j)
            if (seq.at(j) < seq.at(i))
                best[i] = std::max(best.at(i), best.at(j) + 1);
        longest = std::max(longest, best.at(i));
    }
    return longest;
}

} // namespace

class KeyedListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_warnings.listen(); }

    // Row ranges include both ends and count positions at the moment of each signal, not in the
    // final list. A move's target is the row it lands before, counted before the move, so the end
    // of a four-row list is 4.
    void rowSignals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Appended as a page instead of set.
        QTest::addColumn<bool>("page");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("same list") << "1=a 2=b"
                                   << "1=a 2=b" << false << none;
        QTest::newRow("one row's name") << "1=a 2=b 3=c"
                                        << "1=a 2=x 3=c" << false << QStringList{"change 1-1 name,label"};
        QTest::newRow("one row's price") << "1=a 2=b"
                                         << "1=a 2=b$5" << false << QStringList{"change 1-1 price,label"};
        QTest::newRow("neighbours alike") << "1=a 2=b 3=c"
                                          << "1=x 2=y 3=c" << false << QStringList{"change 0-1 name,label"};
        // Adjacent changed rows share one signal only if the same roles changed; here the roles
        // differ, so there are two.
        QTest::newRow("neighbours unlike")
            << "1=a 2=b"
            << "1=x 2=b$3" << false << QStringList{"change 0-0 name,label", "change 1-1 price,label"};
        QTest::newRow("insert in the middle") << "1 3"
                                              << "1 2 3" << false << QStringList{"insert 1-1"};
        QTest::newRow("insert runs at both ends") << "2"
                                                  << "0 1 2 3 4" << false << QStringList{"insert 0-1", "insert 3-4"};
        QTest::newRow("remove a run") << "1 2 3 4"
                                      << "1 4" << false << QStringList{"remove 1-2"};
        // Going from the end keeps the earlier positions valid: rows 4, 2 and 0 are still their
        // places in the old list.
        QTest::newRow("remove runs, the last first")
            << "1 2 3 4 5"
            << "2 4" << false << QStringList{"remove 4-4", "remove 2-2", "remove 0-0"};
        QTest::newRow("first row to the end") << "1 2 3 4"
                                              << "2 3 4 1" << false << QStringList{"move 0 before 4"};
        QTest::newRow("last row to the top") << "1 2 3 4"
                                             << "4 1 2 3" << false << QStringList{"move 3 before 0"};
        QTest::newRow("swap") << "1 2"
                              << "2 1" << false << QStringList{"move 1 before 0"};
        // Traced: 1 2 3 becomes 3 1 2 after the first move and 3 2 1 after the second. The longest
        // run kept in order is one row, so two moves are the fewest.
        QTest::newRow("reverse") << "1 2 3"
                                 << "3 2 1" << false << QStringList{"move 2 before 0", "move 2 before 1"};
        QTest::newRow("move and change") << "1=a 2=b"
                                         << "2=x 1=a" << false
                                         << QStringList{"move 1 before 0", "change 0-0 name,label"};
        // Traced: 1 2 3 4 loses 3, then 1, leaving 2 4; the move gives 4 2, the insert 4 5 2, and
        // last the row of id 2 gets its new name. The change therefore carries the final row
        // number.
        QTest::newRow("remove, move, insert, change")
            << "1 2 3 4"
            << "4 5 2=x" << false
            << QStringList{"remove 2-2", "remove 0-0", "move 1 before 0", "insert 1-1", "change 2-2 name,label"};
        QTest::newRow("empty to full") << ""
                                       << "1 2 3" << false << QStringList{"insert 0-2"};
        QTest::newRow("full to empty") << "1 2 3"
                                       << "" << false << QStringList{"remove 0-2"};
        QTest::newRow("every key new") << "1 2"
                                       << "3 4" << false << QStringList{"remove 0-1", "insert 0-1"};
        // Rows with equal keys are matched first to first and second to second, so swapped
        // contents are reported as changes and not as a move.
        QTest::newRow("shared keys pair in order") << "1=a 1=b"
                                                   << "1=b 1=a" << false << QStringList{"change 0-1 name,label"};
        QTest::newRow("a second row of a key") << "1=a"
                                               << "1=a 1=b" << false << QStringList{"insert 1-1"};
        QTest::newRow("a page") << "1 2"
                                << "3 4" << true << QStringList{"insert 2-3"};
        QTest::newRow("a first page") << ""
                                      << "1 2" << true << QStringList{"insert 0-1"};
        // Appending nothing leaves the list alone, whereas setting an empty list removes its rows.
        QTest::newRow("an empty page") << "1 2"
                                       << "" << true << none;
        // A listed id is updated where it stands, and just the unknown id goes to the end. Row 2
        // is unchanged and stays silent. Unlike with set, the change is expected before the
        // insert.
        QTest::newRow("a page repeats listed rows")
            << "1=a 2=b 3=c"
            << "3=z 2=b 4=d" << true << QStringList{"change 2-2 name,label", "insert 3-3"};
    }
    void rowSignals()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, page);
        QFETCH(QStringList, expected);
        ItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.rows.set(itemsOf(before));
        // Attached after the first set, so the log holds just the signals of the step under test;
        // the tester is attached earlier and watches both.
        RowSignalLog log(&model);
        QList<Item> wanted = itemsOf(after);
        if (page) {
            model.rows.append(wanted);
            // Works out the result of a page by hand: an item whose id is listed replaces that row
            // in place, another goes to the end.
            QList<Item> all = itemsOf(before);
            for (const Item &item : std::as_const(wanted)) {
                const auto listed =
                    std::find_if(all.begin(), all.end(), [&](const Item &i) { return i.id == item.id; });
                if (listed == all.end())
                    all.append(item);
                else
                    *listed = item;
            }
            wanted = all;
        } else {
            model.rows.set(wanted);
        }
        QCOMPARE(log.entries, expected);
        QCOMPARE(model.rows.rows(), wanted);
        QCOMPARE(shown(model), expectedOf(wanted));
    }

    // Random lists one after another, each from the last: the tester checks every signal against
    // the rows, the rows come out as set, no reset, and no more moves than the order needs.
    void randomLists()
    {
        ItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowSignalLog log(&model);
        // A fixed seed, so a failing round comes back when the same build is run again.
        QRandomGenerator random(20);
        QList<Item> current;
        // Ids are never reused, which keeps them distinct, as longestRun needs, and makes each
        // fresh row a true insert.
        qint64 nextId = 1;
        for (int round = 0; round < 400; ++round) {
            QList<Item> next;
            for (const Item &item : std::as_const(current)) {
                if (random.bounded(5) == 0)
                    continue;
                Item kept = item;
                if (random.bounded(4) == 0)
                    kept.name = QString(QChar(u'a' + random.bounded(26)));
                if (random.bounded(6) == 0)
                    kept.price = random.bounded(9);
                next.append(kept);
            }
            const int swaps = random.bounded(3);
            // The size check keeps move() away from an empty list, where no index is valid.
            for (int s = 0; s < swaps && next.size() > 1; ++s)
                next.move(random.bounded(int(next.size())), random.bounded(int(next.size())));
            const int fresh = random.bounded(4);
            // The upper bound is one past the last row, so a row can also land at the end, or at 0
            // in an empty list.
            for (int f = 0; f < fresh; ++f)
                next.insert(random.bounded(int(next.size()) + 1), Item{nextId++, QStringLiteral("n"), 0});
            // Emptying the list now and then also makes the next round start from nothing.
            if (random.bounded(30) == 0)
                next.clear();

            // The rows both lists hold, numbered in the old order, read in the new order.
            QList<qint64> oldOrder;
            for (const Item &item : std::as_const(current))
                if (std::any_of(next.begin(), next.end(), [&](const Item &i) { return i.id == item.id; }))
                    oldOrder.append(item.id);
            // From 1 2 3 4 to 4 5 2, the shared rows in old order are 2 4, so seq is 1 0. Its
            // longest run is 1, which leaves one move.
            QList<qint64> seq;
            for (const Item &item : std::as_const(next))
                if (const qsizetype at = oldOrder.indexOf(item.id); at >= 0)
                    seq.append(at);

            // Cleared each round so that moves() counts this set alone.
            log.entries.clear();
            model.rows.set(next);
            // Resets and layout changes are legal for a model, so the tester would let them pass;
            // they are ruled out here.
            QVERIFY2(!log.entries.contains("reset") && !log.entries.contains("layout"),
                     qPrintable(log.entries.join(u'\n')));
            QCOMPARE(log.moves(), int(seq.size()) - longestRun(seq));
            QCOMPARE(shown(model), expectedOf(next));
            current = next;
        }
    }

    // Views still building their delegates (a ListView's cache buffer is incubated a few at a
    // time) follow every kind of change without a warning and end showing the rows as set.
    // Qt 6.4 warns here after a reset (its DelegateModel cancels the delegates it is building
    // against a count of 0).
    void viewsFollowWhileBuilding_data()
    {
        QTest::addColumn<QString>("view");
        // The buffer is in pixels: 4000 at 20 a row is 200 delegates beyond the visible ones,
        // enough to be still under construction when the rows change.
        QTest::newRow("list") << "ListView { anchors.fill: parent; cacheBuffer: 4000; model: rows; delegate: Cell {} }";
        QTest::newRow("grid") << "GridView { anchors.fill: parent; cellWidth: 60; cellHeight: 20; cacheBuffer: 4000; "
                                 "model: rows; delegate: Cell {} }";
        // A Repeater has no buffer and makes a delegate for each row, on screen or not.
        QTest::newRow("repeater") << "Flow { anchors.fill: parent; Repeater { model: rows; delegate: Cell {} } }";
    }
    void viewsFollowWhileBuilding()
    {
        QFETCH(QString, view);
        QQmlApplicationEngine engine;
        ItemsModel model;
        // Must come before loadData, since the view's model binding looks up this name while
        // loading.
        engine.rootContext()->setContextProperty(QStringLiteral("rows"), &model);
        // The required properties are filled by role name, so they must match the names in
        // ItemsModel. The text is bound to index and label, so it goes stale if a move or a label
        // change is not reported.
        const QByteArray qml = "import QtQuick\n"
                               "Window {\n"
                               "    width: 200; height: 120; visible: true\n"
                               "    component Cell: Text {\n"
                               "        required property int index\n"
                               "        required property string name\n"
                               "        required property string label\n"
                               "        objectName: \"cell\"\n"
                               "        width: 60; height: 20\n"
                               "        text: index + \":\" + label\n"
                               "    }\n"
                               + view.toUtf8() + "\n}\n";
        QList<Item> items;
        for (qint64 id = 1; id <= 300; ++id)
            items.append(Item{id, QStringLiteral("n"), int(id % 7)});
        model.rows.set(items);
        engine.loadData(qml);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The short wait runs the event loop, giving the view time to start on delegates before
        // the next list arrives.
        const auto changeWhileBuilding = [&](const QList<Item> &next) {
            QTest::qWait(5);
            model.rows.set(next);
        };
        // Rows removed above and below, a few changed, some moved, new ones in between.
        QList<Item> next = items.mid(20, 200);
        for (qsizetype i = 0; i < next.size(); i += 9)
            next[i].name = QStringLiteral("x");
        next.move(0, 150);
        next.move(180, 3);
        // The remainders run from 1 to 30, so the new rows form one block at rows 1 to 30 and the
        // list ends with 230 rows.
        for (qint64 id = 1001; id <= 1030; ++id)
            next.insert(id % 100, Item{id, QStringLiteral("new"), 1});
        changeWhileBuilding(next);
        changeWhileBuilding({});
        changeWhileBuilding(items);
        changeWhileBuilding(items.mid(0, 3));
        // Must be the last change, because the delegates are compared with next below.
        changeWhileBuilding(next);
        QTest::qWait(300);

        // Every delegate made shows its row as the model has it now.
        QList<QQuickItem *> cells;
        // Walks the visual tree through childItems(), where the views place their delegates, using
        // pending as a stack.
        QList<QQuickItem *> pending{window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->objectName() == QLatin1String("cell"))
                cells.append(item);
            pending.append(item->childItems());
        }
        QVERIFY(!cells.isEmpty());
        int checked = 0;
        for (QQuickItem *cell : cells) {
            if (!cell->isVisible() || !cell->parentItem())
                continue;
            const int row = cell->property("index").toInt();
            // Checked before next.at(row), which needs a valid index; a delegate whose row is gone
            // can carry -1.
            QVERIFY(row >= 0 && row < next.size());
            const Item &item = next.at(row);
            // Row 0 ends up as id 22, named n at price 22 % 7 = 1, so its cell must read "0:n1".
            QCOMPARE(cell->property("text").toString(),
                     QStringLiteral("%1:%2%3").arg(row).arg(item.name).arg(item.price));
            ++checked;
        }
        // Without this the test would pass if the loop had skipped all the cells.
        QVERIFY(checked > 0);
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

private:
    ViewTest::WarningCatcher m_warnings;
};

QTEST_MAIN(KeyedListModelTest)
#include "tst_ui_keyed_list_model.moc"
