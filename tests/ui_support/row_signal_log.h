/*
 * Connects to a model's change signals and turns each one into a line of text, added to one list
 * in the order the signals arrive. A test makes the log after filling the model, acts on the
 * model, and then compares the text or counts the moves. Nothing sent before the log was made is
 * in it.
 */
#pragma once

// Every change signal a list model sends, as text a test compares: "insert 1-2", "remove 0-0",
// "move 3 before 0", "change 1-1 name,label" (the roles by their QML names), "reset", "layout".

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

#include <algorithm>

class RowSignalLog : public QObject
{
public:
    // The log is the context of each connection, so the connections end with it. It does not own
    // the model.
    explicit RowSignalLog(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            entries.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            entries.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
        });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int first, int last, const QModelIndex &, int before) {
                    // The target is counted in the rows as they were before the move: taking row 0
                    // to the end of three rows reads "move 0 before 3".
                    entries.append(first == last
                                       ? QStringLiteral("move %1 before %2").arg(first).arg(before)
                                       : QStringLiteral("move %1-%2 before %3").arg(first).arg(last).arg(before));
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    const QHash<int, QByteArray> names = model->roleNames();
                    QStringList shown;
                    // A role without a QML name is shown by its number. An empty role list, Qt's
                    // way of saying that any role may have changed, leaves nothing after the rows.
                    for (int role : roles)
                        shown.append(QString::fromUtf8(names.value(role, QByteArray::number(role))));
                    entries.append(
                        QStringLiteral("change %1-%2 %3").arg(from.row()).arg(to.row()).arg(shown.join(u',')));
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { entries.append(QStringLiteral("reset")); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { entries.append(QStringLiteral("layout")); });
    }

    // Counts signals, not rows: "move 1-3 before 0" is one move.
    int moves() const
    {
        return int(
            std::count_if(entries.begin(), entries.end(), [](const QString &e) { return e.startsWith(u"move"); }));
    }
    QString text() const { return entries.join(u'\n'); }

    QStringList entries;
};
