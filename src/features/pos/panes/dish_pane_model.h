#pragma once

#include "data/models/admin_session.h"
#include "data/models/dish.h"
#include "ui/keyed_list_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;
class ProfileSource;
class SnackBarService;
struct PosState;

// What a dish card shows and does.
struct DishCard
{
    qint64 dishId = 0;
    QString name;
    bool enabled = false;
    // What a tap on the disabled card says; none says nothing.
    std::optional<QString> refusal;
    // {text, accent}
    QList<std::pair<QString, bool>> tags;
    // The set meal's à-la-carte total, struck through; "" for none.
    QString originalPrice;
    QString price;
    // "起" when some choice of the set meal costs extra.
    QString priceSuffix;

    QVariantMap toMap() const;
    friend bool operator==(const DishCard &, const DishCard &) = default;
};

// The dish groups in catalogue order, each with its cards.
class DishGroupsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DishPaneModel")
public:
    enum Role {
        CategoryIdRole = Qt::UserRole + 1,
        NameRole,
        CountRole,
        CardsRole,
    };
    explicit DishGroupsModel(QObject *parent = nullptr);

    struct Group
    {
        std::optional<qint64> categoryId;
        QString name;
        QList<DishCard> cards;
        friend bool operator==(const Group &, const Group &) = default;
    };
    const QList<Group> &groups() const { return m_groups.rows(); }
    // Groups are kept by category: one whose cards changed changes in place.
    void setGroups(QList<Group> groups);

private:
    KeyedRows<Group, std::optional<qint64>> m_groups;
};

// A category chip over the dish list.
struct DishChip
{
    qint64 categoryId = 0;
    QString label;
    bool selected = false;
    friend bool operator==(const DishChip &, const DishChip &) = default;
};

// The chips by category: another chip selected changes two rows in place, so the chips keep
// their items while the scroll moves the selection along.
class DishChipsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DishPaneModel")
public:
    enum Role {
        ChipIdRole = Qt::UserRole + 1,
        ChipLabelRole,
        ChipSelectedRole,
    };
    explicit DishChipsModel(QObject *parent = nullptr);

    const QList<DishChip> &chips() const { return m_chips.rows(); }
    void setChips(QList<DishChip> chips);

private:
    KeyedRows<DishChip, qint64> m_chips;
};

// One row of the dish list: the next cards of a group, as many as a row of the pane holds, the
// group's first row under its header.
struct DishListRow
{
    // The row's place in the list, which keys it: a search, its clearing or a new width fills the
    // rows in view in place, so the list keeps their items.
    qsizetype place = 0;
    // The group's place among the groups listed.
    qsizetype group = 0;
    std::optional<qint64> categoryId;
    // The group's first row, under the group's name and its number of dishes.
    bool first = false;
    QString name;
    int count = 0;
    QList<DishCard> cards;
    // The group's last row of cards, followed by the wider gap before the next group.
    bool lastOfGroup = false;
    // The row's height: its header, its cards and the gap under them.
    double height = 0;
    friend bool operator==(const DishListRow &, const DishListRow &) = default;
};

// Every row of the dish list, for the pane's list view (which makes only those in view or near
// it), kept by place: a row whose cards changed changes in place, so a search, its clearing or a
// new width fills the rows made instead of making them again.
class DishRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DishPaneModel")
public:
    enum Role {
        FirstRole = Qt::UserRole + 1,
        CategoryIdRole,
        NameRole,
        CountRole,
        CardsRole,
        CardCountRole,
        LastOfGroupRole,
        RowHeightRole,
    };
    explicit DishRowsModel(QObject *parent = nullptr);

    // Gaps between two rows of cards, under a group's last row, and between two cards of a row.
    static constexpr double kRowGap = 12;
    static constexpr double kGroupGap = 16;
    static constexpr double kCardGap = 12;

    // The groups' rows in order: each group's cards columns at a time in rows cardHeight high and
    // the gap under them, its first row headerHeight higher (the header's gap included). None for
    // 0 columns.
    static QList<DishListRow> layout(const QList<DishGroupsModel::Group> &groups, int columns, double headerHeight,
                                     double cardHeight);

    const QList<DishListRow> &rows() const { return m_rows.rows(); }
    void setRows(QList<DishListRow> rows);

private:
    KeyedRows<DishListRow, qsizetype> m_rows;
};

// The dish pane's rules: the count, the chips, the groups and their cards with the block reasons,
// the search, the highlight that follows the scroll, and the sold-out question on a long press.
class DishPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DishGroupsModel *groups READ groups CONSTANT)
    // The list's layout, worked out here from the view's width and the height of a group's title,
    // which the view sets: the columns, the cards' size and every row's height.
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY geometryChanged)
    Q_PROPERTY(double titleHeight READ titleHeight WRITE setTitleHeight NOTIFY geometryChanged)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged)
    // A group's header over its first row: the title and the gap under it.
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY geometryChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY geometryChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY geometryChanged)
    // The gap between two cards of a row.
    Q_PROPERTY(double cardGap READ cardGap CONSTANT)
    // How far below the view's top a header counts as reached (syncHighlight).
    Q_PROPERTY(double reachedWithin READ reachedWithin CONSTANT)
    // Every row of the list, laid out for the view's width.
    Q_PROPERTY(DishRowsModel *rows READ rows CONSTANT)
    // While the workbench is busy every card is dimmed and takes no tap. Apart from the cards, so
    // that the flag going on and off for a tap changes no card.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The same as the pane draws it (PosNotifier::busyShown): the cards dim.
    Q_PROPERTY(bool busyShown READ busyShown NOTIFY busyShownChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(DishChipsModel *chips READ chips CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // The keyword in force, as typed.
    Q_PROPERTY(QString keyword READ keyword NOTIFY changed)
public:
    explicit DishPaneModel(QObject *parent = nullptr);
    DishPaneModel(PosNotifier *pos, ProfileSource *profile, SnackBarService *snackBar, QObject *parent = nullptr);

    // Why no dish may be added now; none when dishes may be added.
    static std::optional<QString> addBlockReason(const PosState &state, const std::optional<AdminSession> &profile);
    static DishCard card(const Dish &dish, const std::optional<QString> &blockReason, bool busy);
    // The group whose chip the scroll position selects among groupCount: p the offset, m the
    // largest offset, groupAtTop the group of the row a little below the view's top (-1: none).
    // -1 without groups or without a row there.
    static int chooseHighlightTarget(double p, double m, int groupAtTop, int groupCount);

    DishGroupsModel *groups() { return &m_groups; }
    DishRowsModel *rows() { return &m_rows; }
    double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    double titleHeight() const { return m_titleHeight; }
    void setTitleHeight(double height);
    double headerHeight() const { return m_titleHeight + 8; }
    // Cards at least about 190 wide, as many as fit with their gaps; none before the list has a
    // width.
    static int columnsFor(double width);
    int columns() const { return columnsFor(m_viewWidth); }
    double cardWidth() const;
    double cardHeight() const { return cardWidth() / 1.5; }
    static double cardGap() { return DishRowsModel::kCardGap; }
    bool busy() const { return m_busy; }
    bool busyShown() const;
    QString countText() const;
    DishChipsModel *chips() { return &m_chips; }
    QString emptyText() const;
    bool empty() const { return m_groups.rowCount() == 0; }
    QString keyword() const;
    // The category's first row (under its header), which a chip scrolls to the top; -1 when the
    // category is not listed.
    Q_INVOKABLE int headerRowOf(const QVariant &categoryId) const;

    // Submitting the field (its text as typed); the clear button sends "".
    Q_INVOKABLE void search(const QString &text);
    // A tap on a card: the page adds an enabled dish (addRequested); a disabled one says why.
    Q_INVOKABLE void tap(qint64 dishId);
    Q_INVOKABLE void longPress(qint64 dishId);
    // The chip of the scroll position (chooseHighlightTarget): p the view's offset from the list's
    // top, m the largest, rowAtTop the row a little below the view's top (-1: none).
    Q_INVOKABLE void syncHighlight(double p, double m, int rowAtTop);
    static constexpr double kReachedWithin = 8.0;
    static double reachedWithin() { return kReachedWithin; }
    // A chip: the category is selected at once; the view then scrolls to it.
    Q_INVOKABLE void selectCategory(const QVariant &categoryId);

    QCoro::Task<> _confirmSoldOut(Dish dish);

signals:
    void changed();
    void geometryChanged();
    void busyChanged();
    void busyShownChanged();
    void addRequested(qint64 dishId);
    // The catalogue was loaded again: the search field shows the keyword in force.
    void fieldTextReset(const QString &text);

private:
    void _sync();
    void _relayout();
    QList<DishChip> _chips() const;
    std::optional<Dish> _dish(qint64 dishId) const;

    QPointer<PosNotifier> m_pos;
    DishChipsModel m_chips;
    QPointer<ProfileSource> m_profile;
    QPointer<SnackBarService> m_snackBar;
    DishGroupsModel m_groups;
    DishRowsModel m_rows;
    double m_viewWidth = 0;
    double m_titleHeight = 0;
    bool m_busy = false;
    bool m_wasBooting = false;
    // What the cards were last made from: they are made again only when one of these changed, so
    // a member search, a room list, a shift read, the end of a load, the busy flag of a tap or
    // the chip the scroll selects does not regroup the catalogue.
    struct Drawn
    {
        QList<Dish> dishes;
        QList<DishCategory> categories;
        QString keyword;
        std::optional<QString> block;
        friend bool operator==(const Drawn &, const Drawn &) = default;
    };
    std::optional<Drawn> m_drawn;
    // Every dish's card in catalogue order, and what they were made from.
    QList<DishCard> m_cards;
    struct CardsFrom
    {
        QList<Dish> dishes;
        std::optional<QString> block;
    };
    std::optional<CardsFrom> m_cardsFrom;
    // The dishes the keyword leaves, each once.
    qsizetype m_visibleCount = 0;
    // The chip the chips were last made with.
    std::optional<qint64> m_selected;
};
