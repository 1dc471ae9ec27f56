#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>

// One row of a long list laid out as groups of items in a grid: a group's header, or the group's
// next items, as many as a row holds, with its place in the list and the list model's slot that
// shows it.
struct GridRow
{
    // "h<group>" for a header, "c<group>:<n>" for the group's n-th row of items, the group being
    // named by the key it was laid out with.
    QString key;
    // The list model's own place for the row ("s<n>"), which a later row takes over (intoSlots);
    // a slot no row takes is kept, not shown.
    QString slot;
    bool shown = true;
    // The item delegates the slot keeps: the most items it has held (those past the row's hide).
    int itemSlots = 0;
    bool header = false;
    // The group's place in the groups laid out, and the items of it the row holds.
    qsizetype group = 0;
    qsizetype firstItem = 0;
    int itemCount = 0;
    // The group's last row of items, followed by the wider gap before the next group.
    bool lastOfGroup = false;
    // From the top of the list; the height holds the gap under the row.
    double top = 0;
    double height = 0;
    friend bool operator==(const GridRow &, const GridRow &) = default;
};

// The rows of a grid list that are in view or near it, so a list makes only these and its cost
// follows what is shown, not how long the list is. The list model's rows are slots: a row that
// stays keeps its slot and its item; a row that comes into view takes over the slot of one that
// went, so its item is filled anew instead of made. Rows are GridRow or a type derived from it
// that carries what the row shows.
namespace GridWindow {

struct Group
{
    // Names the group in its rows' keys, so a row keeps its key across layouts.
    QString key;
    qsizetype items = 0;
};

struct Metrics
{
    int columns = 0;
    // A header's height, its gap included.
    double headerHeight = 0;
    double itemHeight = 0;
    // The gap under a row of items, and under a group's last row.
    double rowGap = 0;
    double groupGap = 0;
};

// The groups' rows in order: each header, then the group's items columns at a time and the gap
// under each row. None for 0 columns.
QList<GridRow> layout(const QList<Group> &groups, const Metrics &metrics);

// The rows of all (sorted by top) that reach into [top, bottom).
template<typename Row> QList<Row> within(const QList<Row> &all, double top, double bottom)
{
    // The first row that ends below top, then every row that starts above bottom.
    const auto first =
        std::partition_point(all.cbegin(), all.cend(), [top](const Row &row) { return row.top + row.height <= top; });
    QList<Row> rows;
    for (auto it = first; it != all.cend() && it->top < bottom; ++it)
        rows.append(*it);
    return rows;
}

// The rows wanted, placed into the slots held (the model's rows now): a row shown now keeps its
// slot; another takes a slot left free of its kind (a header's, or one of items, first one with
// delegates for all its items) and only then a new slot at the end. Slots left over stay, not
// shown, with what they held.
template<typename Row> QList<Row> intoSlots(const QList<Row> &held, const QList<Row> &wanted)
{
    QList<Row> out = held;
    QList<bool> taken(out.size(), false);
    QHash<QString, qsizetype> slotOf;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (out.at(i).shown)
            slotOf.insert(out.at(i).key, i);
    const auto place = [&out, &taken](qsizetype at, const Row &row) {
        const QString slot = out.at(at).slot;
        const int itemSlots = std::max(out.at(at).itemSlots, row.itemCount);
        out[at] = row;
        out[at].slot = slot;
        out[at].shown = true;
        out[at].itemSlots = itemSlots;
        taken[at] = true;
    };
    QList<qsizetype> others;
    for (qsizetype w = 0; w < wanted.size(); ++w) {
        const auto it = slotOf.constFind(wanted.at(w).key);
        if (it != slotOf.cend() && !taken.at(*it))
            place(*it, wanted.at(w));
        else
            others.append(w);
    }
    for (const qsizetype w : others) {
        const Row &row = wanted.at(w);
        qsizetype free = -1;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (taken.at(i) || out.at(i).header != row.header)
                continue;
            if (free < 0)
                free = i;
            if (out.at(i).itemSlots >= row.itemCount) {
                free = i;
                break;
            }
        }
        if (free < 0) {
            free = out.size();
            out.append(Row{});
            out.last().slot = QStringLiteral("s") + QString::number(free);
            taken.append(false);
        }
        place(free, row);
    }
    for (qsizetype i = 0; i < out.size(); ++i)
        if (!taken.at(i))
            out[i].shown = false;
    return out;
}

} // namespace GridWindow

// The view's place over a grid list, and which part of the list is made: after a scroll the rows
// in view and within a screen's part around it at once, so a slow scroll finds them ready; after
// a new layout or a new height only the rows in view, for the frame that shows it, and those
// around it a moment later (as Qt's own item views hold their buffer back).
class GridViewport
{
public:
    // show(top, bottom): make the rows that reach into [top, bottom).
    explicit GridViewport(std::function<void(double top, double bottom)> show);

    // How long after a new layout or height the rows around the view are made (ms).
    static constexpr int kAheadPause = 200;
    // The part made around the view: half its height, at least this much.
    static constexpr double kLeastAhead = 320;

    // The list shows [top, top + height).
    void setViewport(double top, double height);
    // The list was laid out anew.
    void relayout();
    // The rows around the view, still to follow after a new layout or height, made now.
    void showAhead();
    bool aheadPending() const { return m_aheadLater.isActive(); }
    double top() const { return m_top; }
    double height() const { return m_height; }

private:
    void _show(bool withAhead);

    std::function<void(double, double)> m_show;
    QTimer m_aheadLater;
    double m_top = 0;
    double m_height = 0;
};
