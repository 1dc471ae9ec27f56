// What appending page 50 of the order history costs once 980 rows are shown: the history holder
// takes the page from the (local, fake) back-end and the sheet's row model puts its 20 rows under
// the others with one insertion (no reset, no row already shown made again), and a view's reads of
// the new rows. The clock runs from the holder's change to the end of the insertion, so the
// network is not in it. Also the heap one shown row takes: the order the holder keeps plus the
// row the model keeps.
//
//   build/release/tests/bench_ui_history_paging [runs]

#include "features/orders/history_sheet_model.h"
#include "state/history_notifier.h"

#include "order_lists.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPerPage = 20;
constexpr int kPages = 50;

QJsonObject order(int i)
{
    return QJsonObject{{"id", i + 1},
                       {"status", i % 7 == 3 ? "cancel" : "completed"},
                       {"order_type", i % 4 == 1 ? "pickup" : "hall_food"},
                       {"trade_no", QStringLiteral("20261215%1").arg(i, 4, 10, QLatin1Char('0'))},
                       {"dining_table_name", i % 4 == 1 ? "" : "A01"},
                       {"pickup_no", i % 4 == 1 ? QString::number(100 + i) : QString()},
                       {"created_at", "2026-12-15 12:30:00"},
                       {"total_fee", 86.5},
                       {"paid_amount", 86.5},
                       {"dish_quantity", 4},
                       {"dish_names", "宫保鸡丁、米饭×2、酸辣汤"}};
}

FakeAnswer pageOf(int number)
{
    QJsonArray rows;
    for (int i = 0; i < kPerPage; ++i)
        rows.append(order((number - 1) * kPerPage + i));
    return FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total_count", kPerPage * kPages}});
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    std::vector<qint64> nanos;
    double bytesPerRow = 0;
    for (int run = 0; run < runs; ++run) {
        OrderListRig rig;
        const size_t before = heapInUse();
        HistoryNotifier holder(&rig.catalog);
        QElapsedTimer timer;
        bool timing = false;
        qint64 took = -1;
        // Connected before the sheet's model: starts the clock as the holder's change comes in.
        QObject::connect(&holder, &HistoryNotifier::stateChanged, &holder, [&] {
            if (timing)
                timer.start();
        });
        HistorySheetModel sheet(&holder, nullptr);
        HistoryRowList *rows = sheet.rows();
        qsizetype read = 0;
        QObject::connect(rows, &QAbstractItemModel::rowsInserted, rows, [&](const QModelIndex &, int first, int last) {
            // What a view's delegates read of the new rows.
            for (int r = first; r <= last; ++r)
                for (int role = Qt::UserRole + 1; role <= Qt::UserRole + 6; ++role)
                    read += rows->index(r).data(role).toString().size();
            if (timing && last == kPages * kPerPage - 1)
                took = timer.nsecsElapsed();
        });
        rig.backend.enqueue("GET", PosPaths::orders, pageOf(1));
        waitForFailure(holder.refresh());
        for (int p = 2; p <= kPages; ++p) {
            rig.backend.enqueue("GET", PosPaths::orders, pageOf(p));
            timing = p == kPages;
            waitForFailure(holder.loadMore());
        }
        if (rows->rowCount() != kPages * kPerPage || took < 0 || read == 0) {
            std::fprintf(stderr, "page %d did not arrive as one insertion (%d rows)\n", kPages, rows->rowCount());
            return 1;
        }
        nanos.push_back(took);
        rig.backend.clear();
        bytesPerRow = double(heapInUse() - before) / (kPages * kPerPage);
    }
    std::sort(nanos.begin(), nanos.end());
    std::printf("appending page %d (%d rows shown) through the history's row model, %d runs: median %.1f us, "
                "fastest %.1f us, slowest %.1f us\n",
                kPages, kPages * kPerPage, runs, nanos[nanos.size() / 2] / 1000.0, nanos.front() / 1000.0,
                nanos.back() / 1000.0);
    std::printf("heap per row shown (holder's order and model's row, %d rows): %.0f bytes\n", kPages * kPerPage,
                bytesPerRow);
    return 0;
}
