#include "ui/keyed_list_model.h"

#include <algorithm>

namespace {

// Which entries of seq (distinct numbers) form one of its longest increasing runs, not
// necessarily adjacent: the rows that keep their places while the others move around them.
QList<bool> longestIncreasing(const QList<qsizetype> &seq)
{
    // tails[k]: the entry of seq ending the best run of length k + 1 found so far.
    QList<qsizetype> tails;
    QList<qsizetype> previous(seq.size(), -1);
    for (qsizetype i = 0; i < seq.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), seq.at(i),
                                         [&](qsizetype entry, qsizetype value) { return seq.at(entry) < value; });
        const qsizetype length = at - tails.begin();
        if (length > 0)
            previous[i] = tails.at(length - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> in(seq.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        in[i] = true;
    return in;
}

} // namespace

KeyedListModel::KeyedListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_store ? 0 : int(m_store->count());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!m_store || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_store->value(index.row(), role);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    return m_store ? m_store->roleNames() : QHash<int, QByteArray>();
}

KeyedListModel::Store::Store(KeyedListModel *model)
    : m_model(model)
{
    Q_ASSERT(!model->m_store);
    model->m_store = this;
}

KeyedListModel::Store::~Store()
{
    if (m_model->m_store == this)
        m_model->m_store = nullptr;
}

void KeyedListModel::Store::reconcile(const QList<qsizetype> &match)
{
    m_model->_reconcile(match);
}

void KeyedListModel::Store::appendPage(const QList<qsizetype> &match)
{
    m_model->_appendPage(match);
}

void KeyedListModel::_reconcile(const QList<qsizetype> &match)
{
    Store &store = *m_store;
    const qsizetype oldCount = store.count();

    // Rows whose key is gone leave, the last run of neighbours first so the rows above keep
    // their numbers.
    QList<bool> kept(oldCount, false);
    for (qsizetype from : match)
        if (from >= 0)
            kept[from] = true;
    for (qsizetype last = oldCount - 1; last >= 0;) {
        if (kept.at(last)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !kept.at(first - 1))
            --first;
        beginRemoveRows({}, int(first), int(last));
        store.removeStored(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // The rows left are numbered 0.. in their order (rank). In the incoming order they read
    // wanted; the longest increasing run of it stays and every other row moves, one at a time,
    // to just after the row that comes before it in the incoming order.
    QList<qsizetype> rank(oldCount, -1);
    qsizetype left = 0;
    for (qsizetype i = 0; i < oldCount; ++i)
        if (kept.at(i))
            rank[i] = left++;
    QList<qsizetype> wanted;
    wanted.reserve(left);
    for (qsizetype from : match)
        if (from >= 0)
            wanted.append(rank.at(from));
    const QList<bool> stays = longestIncreasing(wanted);
    // current: the rank of each row as the model holds them now.
    QList<qsizetype> current(left);
    for (qsizetype i = 0; i < left; ++i)
        current[i] = i;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (stays.at(i))
            continue;
        const qsizetype from = current.indexOf(wanted.at(i));
        // Before which row (as numbered before the move) it goes.
        const qsizetype before = i == 0 ? 0 : current.indexOf(wanted.at(i - 1)) + 1;
        if (before == from || before == from + 1)
            continue;
        const qsizetype to = before > from ? before - 1 : before;
        beginMoveRows({}, int(from), int(from), {}, int(before));
        store.moveStored(from, to);
        current.move(from, to);
        endMoveRows();
    }
    Q_ASSERT(current == wanted);

    // New keys come in where they stand, a run at a time; the rows above are in place by now.
    for (qsizetype i = 0; i < match.size();) {
        if (match.at(i) >= 0) {
            ++i;
            continue;
        }
        QList<qsizetype> run;
        const qsizetype at = i;
        for (; i < match.size() && match.at(i) < 0; ++i)
            run.append(i);
        beginInsertRows({}, int(at), int(i - 1));
        store.insertIncoming(at, run);
        endInsertRows();
    }

    // Every row is at its place: the kept ones say which of their roles changed.
    QList<qsizetype> changedRows;
    QList<QList<int>> changedRoles;
    for (qsizetype i = 0; i < match.size(); ++i) {
        if (match.at(i) < 0)
            continue;
        QList<int> roles = store.changedRoles(i, i);
        if (roles.isEmpty())
            continue;
        changedRows.append(i);
        changedRoles.append(std::move(roles));
    }
    store.adoptIncoming();
    _emitChanged(changedRows, changedRoles);
}

void KeyedListModel::_appendPage(const QList<qsizetype> &match)
{
    Store &store = *m_store;
    // Rows listed already (a row that moved to the next page while the first was read) change
    // where they are instead of showing twice.
    QList<std::pair<qsizetype, QList<int>>> changed;
    QList<qsizetype> fresh;
    for (qsizetype i = 0; i < match.size(); ++i) {
        if (match.at(i) < 0) {
            fresh.append(i);
            continue;
        }
        QList<int> roles = store.changedRoles(match.at(i), i);
        store.takeIncoming(match.at(i), i);
        if (!roles.isEmpty())
            changed.append({match.at(i), std::move(roles)});
    }
    std::sort(changed.begin(), changed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<qsizetype> changedRows;
    QList<QList<int>> changedRoles;
    for (auto &[row, roles] : changed) {
        changedRows.append(row);
        changedRoles.append(std::move(roles));
    }
    _emitChanged(changedRows, changedRoles);

    if (fresh.isEmpty())
        return;
    const qsizetype at = store.count();
    beginInsertRows({}, int(at), int(at + fresh.size() - 1));
    store.insertIncoming(at, fresh);
    endInsertRows();
}

void KeyedListModel::_emitChanged(const QList<qsizetype> &rows, const QList<QList<int>> &roles)
{
    // Neighbouring rows that changed in the same roles share one signal.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i + 1;
        while (j < rows.size() && rows.at(j) == rows.at(j - 1) + 1 && roles.at(j) == roles.at(i))
            ++j;
        emit dataChanged(index(int(rows.at(i))), index(int(rows.at(j - 1))), roles.at(i));
        i = j;
    }
}
