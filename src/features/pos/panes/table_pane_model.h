#pragma once

#include "data/models/dining_table.h"
#include "ui/keyed_list_model.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PosNotifier;

// How a table card is drawn, by the table's status and whether it is the current order's table.
struct TableCardStyle
{
    QColor fill;
    QColor border;
    QColor text;
    int borderWidth = 1;
    QString secondLine;
    // The in-use card ends its second line with a people icon.
    bool peopleIcon = false;

    friend bool operator==(const TableCardStyle &, const TableCardStyle &) = default;
};

// One table card as drawn.
struct TableCard
{
    qint64 tableId = 0;
    QString name;
    TableCardStyle style;
    bool selected = false;
};

// The table cards in list order.
class TableCardsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TablePaneModel")
public:
    enum Role {
        TableIdRole = Qt::UserRole + 1,
        NameRole,
        FillRole,
        BorderRole,
        TextColorRole,
        BorderWidthRole,
        SecondLineRole,
        PeopleIconRole,
        SelectedRole,
    };
    explicit TableCardsModel(QObject *parent = nullptr);

    void setTables(const QList<DiningTable> &tables, std::optional<qint64> selectedId);

private:
    KeyedRows<TableCard> m_cards;
};

// The table pane's rules: cards, category chips, counts, the takeaway buttons and the collapsed
// rail. Taps go to the page (tableTapped, pickupRequested) or to the workbench (refresh, chips).
class TablePaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TableCardsModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // {id (null for 全部), label, selected}
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // The takeaway buttons take a tap: not while the workbench is busy.
    Q_PROPERTY(bool pickupEnabled READ pickupEnabled NOTIFY pickupEnabledChanged)
    // The workbench's busy flag as the pane draws it (PosNotifier::busyShown): the takeaway
    // buttons are greyed.
    Q_PROPERTY(bool busyShown READ busyShown NOTIFY busyShownChanged)
    Q_PROPERTY(QString railText READ railText NOTIFY changed)
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    // {label, fill, border}
    Q_PROPERTY(QVariantList legend READ legend CONSTANT)
public:
    explicit TablePaneModel(QObject *parent = nullptr);
    explicit TablePaneModel(PosNotifier *pos, QObject *parent = nullptr);

    static TableCardStyle cardStyle(const DiningTable &table, bool selected);
    // "桌台 <in use>/<all>"
    static QString railTextOf(const QList<DiningTable> &tables);

    TableCardsModel *cards() { return &m_cards; }
    QString countText() const;
    QVariantList chips() const { return m_chips; }
    bool empty() const;
    bool pickupEnabled() const;
    bool busyShown() const;
    QString railText() const;
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    static QVariantList legend();

    Q_INVOKABLE void refresh();
    // A chip: null (全部) or a category id.
    Q_INVOKABLE void filter(const QVariant &categoryId);

signals:
    void changed();
    // Only when the chips differ, so a chip under the finger is not rebuilt by another change.
    void chipsChanged();
    // The workbench's busy flag went on or off: nothing else of the pane changes with it.
    void pickupEnabledChanged();
    void busyShownChanged();
    void collapsedChanged();

private:
    void _sync();
    QVariantList _chips() const;

    QPointer<PosNotifier> m_pos;
    QVariantList m_chips;
    // What the pane last drew from: it re-reads only when one of these changed.
    struct Drawn
    {
        QList<DiningTable> tables;
        QList<DiningTableCategory> categories;
        std::optional<qint64> categoryId;
        std::optional<qint64> currentTableId;
        friend bool operator==(const Drawn &, const Drawn &) = default;
    };
    std::optional<Drawn> m_drawn;
    bool m_busy = false;
    TableCardsModel m_cards;
    bool m_collapsed = false;
};
