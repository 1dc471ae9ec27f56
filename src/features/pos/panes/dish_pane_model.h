#pragma once

#include "data/models/admin_session.h"
#include "data/models/dish.h"
#include "ui/keyed_list_model.h"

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

// The dish pane's rules: the count, the chips, the groups and their cards with the block reasons,
// the search, the highlight that follows the scroll, and the sold-out question on a long press.
class DishPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DishGroupsModel *groups READ groups CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // {id, label, selected}
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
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
    // The group whose chip the scroll position selects: p the offset, m the largest offset, and
    // each group header's top against the top of the visible list (none: not laid out). -1
    // without groups.
    static int chooseHighlightTarget(double p, double m, const QList<std::optional<double>> &headerTops);

    DishGroupsModel *groups() { return &m_groups; }
    QString countText() const;
    QVariantList chips() const { return m_chips; }
    QString emptyText() const;
    bool empty() const { return m_groups.rowCount() == 0; }
    QString keyword() const;
    // The row of the category's group; -1 when it is not listed.
    Q_INVOKABLE int indexOfCategory(const QVariant &categoryId) const;

    // Submitting the field (its text as typed); the clear button sends "".
    Q_INVOKABLE void search(const QString &text);
    // A tap on a card: the page adds an enabled dish (addRequested); a disabled one says why.
    Q_INVOKABLE void tap(qint64 dishId);
    Q_INVOKABLE void longPress(qint64 dishId);
    // tops: a number or null per group, as in chooseHighlightTarget.
    Q_INVOKABLE void syncHighlight(double offset, double maxOffset, const QVariantList &tops);
    // A chip: the category is selected at once; the view then scrolls to it.
    Q_INVOKABLE void selectCategory(const QVariant &categoryId);

    QCoro::Task<> _confirmSoldOut(Dish dish);

signals:
    void changed();
    // Only when the chips differ, so a chip under the finger is not rebuilt by another change.
    void chipsChanged();
    void addRequested(qint64 dishId);
    // The catalogue was loaded again: the search field shows the keyword in force.
    void fieldTextReset(const QString &text);

private:
    void _sync();
    QVariantList _chips() const;
    std::optional<Dish> _dish(qint64 dishId) const;

    QPointer<PosNotifier> m_pos;
    QVariantList m_chips;
    QPointer<ProfileSource> m_profile;
    QPointer<SnackBarService> m_snackBar;
    DishGroupsModel m_groups;
    bool m_wasBooting = false;
    // What the pane last drew from: it re-reads only when one of these changed, so a member
    // search, a room list or a shift read does not regroup the catalogue.
    struct Drawn
    {
        QList<Dish> dishes;
        QList<DishCategory> categories;
        QString keyword;
        std::optional<qint64> categoryId;
        bool busy = false;
        bool booting = false;
        std::optional<QString> block;
        friend bool operator==(const Drawn &, const Drawn &) = default;
    };
    std::optional<Drawn> m_drawn;
};
