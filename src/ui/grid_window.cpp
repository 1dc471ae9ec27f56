/*
 * Turns groups of items into a flat list of positioned rows and decides which stretch of that list
 * is to be made. layout() goes down the groups with a running top, so the rows come out sorted by
 * it. GridViewport calls its show function with a wide range after a scroll and a narrow one after
 * a new layout, with a timer for the rest.
 */
#include "ui/grid_window.h"

QList<GridRow> GridWindow::layout(const QList<Group> &groups, const Metrics &metrics)
{
    QList<GridRow> rows;
    const int columns = metrics.columns;
    if (columns <= 0)
        return rows;
    qsizetype count = groups.size();
    // Rounded up: 7 items in 3 columns make 3 rows.
    for (const Group &group : groups)
        count += (group.items + columns - 1) / columns;
    rows.reserve(count);
    double top = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const Group &group = groups.at(g);
        // The rows' keys are made once for every row of the list.
        const QString rowPrefix = u'c' + group.key + u':';
        GridRow header;
        header.key = u'h' + group.key;
        header.header = true;
        header.group = g;
        header.top = top;
        header.height = metrics.headerHeight;
        top += metrics.headerHeight;
        rows.append(std::move(header));
        for (qsizetype first = 0, n = 0; first < group.items; first += columns, ++n) {
            GridRow row;
            row.key = rowPrefix + QString::number(n);
            row.group = g;
            row.firstItem = first;
            row.itemCount = int(std::min<qsizetype>(columns, group.items - first));
            row.lastOfGroup = first + columns >= group.items;
            row.top = top;
            row.height = metrics.itemHeight + (row.lastOfGroup ? metrics.groupGap : metrics.rowGap);
            top += row.height;
            rows.append(std::move(row));
        }
    }
    return rows;
}

GridViewport::GridViewport(std::function<void(double top, double bottom)> show)
    : m_show(std::move(show))
{
    m_aheadLater.setSingleShot(true);
    m_aheadLater.setInterval(kAheadPause);
    QObject::connect(&m_aheadLater, &QTimer::timeout, [this] { _show(true); });
}

void GridViewport::setViewport(double top, double height)
{
    // qFuzzyCompare() is of no use near zero, hence the 1 added to both.
    const bool scrolled = !qFuzzyCompare(top + 1, m_top + 1);
    m_top = top;
    m_height = std::max(0.0, height);
    if (scrolled) {
        m_aheadLater.stop();
        _show(true);
    } else {
        // A new height (the list laid out, the window resized) is a new layout.
        relayout();
    }
}

void GridViewport::relayout()
{
    _show(false);
    // Starting again restarts the pause, so a run of layouts ends in one wide pass.
    m_aheadLater.start();
}

void GridViewport::showAhead()
{
    m_aheadLater.stop();
    _show(true);
}

void GridViewport::_show(bool withAhead)
{
    // A height of 1000 gives 500 on each side, a height of 400 the least of 320.
    const double ahead = withAhead ? std::max(kLeastAhead, m_height / 2) : 0.0;
    m_show(m_top - ahead, m_top + m_height + ahead);
}
