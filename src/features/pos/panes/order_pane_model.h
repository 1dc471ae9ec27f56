#pragma once

#include "data/models/admin_session.h"
#include "data/models/dish_order.h"
#include "data/models/shop_features.h"
#include "features/pos/panes/pane_support.h"
#include "ui/keyed_list_model.h"
#include "ui/tone.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PosNotifier;
class ProfileSource;
struct PosState;

// What one order line shows: its texts and its buttons.
struct OrderLineRow
{
    qint64 itemId = 0;
    QString name;
    bool cancelled = false;
    // "" for no tag; tone Error (cancelled), Positive (handed out) or Warning (cooking).
    QString statusTag;
    Tone::Value statusTone = Tone::Plain;
    QString specText;
    QStringList comboLines;
    QString priceLine;
    QString amountText;
    // Minus, quantity and plus.
    bool stepperShown = false;
    QString quantityText;
    PaneButton minus;
    PaneButton plus;
    // "delete", "reprint" or "" (an empty gap).
    QString trailing;
    PaneButton remove;
    PaneButton reprint;
    bool returnShown = false;
    PaneButton giveBack;

    friend bool operator==(const OrderLineRow &, const OrderLineRow &) = default;
};

// One line of the totals.
struct TotalsLine
{
    QString label;
    QString amount;
    bool emphasised = false;
    // Plain, Error or Positive.
    Tone::Value tone = Tone::Plain;

    friend bool operator==(const TotalsLine &, const TotalsLine &) = default;
};

// The rows of the order's lines, in the order received.
class OrderLinesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by OrderPaneModel")
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        NameRole,
        CancelledRole,
        StatusTagRole,
        StatusToneRole,
        SpecTextRole,
        ComboLinesRole,
        PriceLineRole,
        AmountTextRole,
        StepperShownRole,
        QuantityTextRole,
        MinusRole,
        PlusRole,
        TrailingRole,
        RemoveRole,
        ReprintRole,
        ReturnShownRole,
        ReturnRole,
    };
    explicit OrderLinesModel(QObject *parent = nullptr);

    const QList<OrderLineRow> &rows() const { return m_rows.rows(); }
    // Lines are kept by id: a line that changed changes in place.
    void setRows(QList<OrderLineRow> rows);

private:
    KeyedRows<OrderLineRow> m_rows;
};

// The order pane's rules: which controls show, which take a tap, what they say. Follows the
// workbench state and the signed-in profile.
class OrderPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY changed)
    Q_PROPERTY(QString tableLabel READ tableLabel NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(Tone::Value statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString tradeNoText READ tradeNoText NOTIFY changed)
    // {text, tone}: tone Primary or Warning.
    Q_PROPERTY(QVariantList tags READ tags NOTIFY tagsChanged)
    // The workbench is busy: a button that waits for it (PaneButton::waitsWhileBusy) takes no tap.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The same as the pane draws it (PosNotifier::busyShown): such a button is greyed.
    Q_PROPERTY(bool busyShown READ busyShown NOTIFY busyShownChanged)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY busyChanged)
    Q_PROPERTY(QVariantList headerButtons READ headerButtons NOTIFY headerButtonsChanged)
    Q_PROPERTY(QString peopleText READ peopleText NOTIFY changed)
    Q_PROPERTY(QString remarkText READ remarkText NOTIFY changed)
    Q_PROPERTY(bool remarkEmpty READ remarkEmpty NOTIFY changed)
    Q_PROPERTY(bool hasMember READ hasMember NOTIFY changed)
    Q_PROPERTY(QString memberName READ memberName NOTIFY changed)
    Q_PROPERTY(QString memberLine READ memberLine NOTIFY changed)
    Q_PROPERTY(bool detachShown READ detachShown NOTIFY changed)
    Q_PROPERTY(bool attachEnabled READ attachEnabled NOTIFY changed)
    Q_PROPERTY(QString memberLockLine READ memberLockLine NOTIFY changed)
    Q_PROPERTY(QString noLinesText READ noLinesText CONSTANT)
    Q_PROPERTY(OrderLinesModel *lines READ lines CONSTANT)
    // {label, amount, emphasised, tone}
    Q_PROPERTY(QVariantList totals READ totals NOTIFY totalsChanged)
    Q_PROPERTY(QVariantList featureButtons READ featureButtons NOTIFY featureButtonsChanged)
    Q_PROPERTY(QVariantList bottomButtons READ bottomButtons NOTIFY bottomButtonsChanged)
    Q_PROPERTY(bool holdsEnabled READ holdsEnabled NOTIFY busyChanged)
public:
    // Over the registry's workbench and the screens' profile source.
    explicit OrderPaneModel(QObject *parent = nullptr);
    OrderPaneModel(PosNotifier *pos, ProfileSource *profile, QObject *parent = nullptr);

    // ---- The rules, for one state and profile ------------------------------------------------

    // The buttons and lines are the same whether the workbench is busy or not; each button says
    // whether it waits while busy (PaneButton::waitsWhileBusy).
    static QList<PaneButton> headerButtons(const DishOrder &order, const std::optional<AdminSession> &profile);
    static QList<OrderLineRow> lineRows(const DishOrder &order, const std::optional<AdminSession> &profile);
    // The order's sums, each reduction on a line of its own, so that the lines add up to the
    // receivable and the receivable to what was collected, refunded and is still owed.
    // originLabel: the first line's label ("折前" in the order detail).
    static QList<TotalsLine> totalsLines(const DishOrder &order,
                                         const QString &originLabel = QStringLiteral("合计（折前）"));
    // With or without an order (the empty view's row).
    static QList<PaneButton> featureButtons(const std::optional<DishOrder> &order, const ShopFeatures &features,
                                            const std::optional<AdminSession> &profile);
    static QList<PaneButton> bottomButtons(const DishOrder &order, const std::optional<AdminSession> &profile);
    // "confirmed" Positive (green), "checkouted" Warning (amber), "pending" and others Muted (grey).
    static Tone::Value statusToneOf(const QString &status);
    // 88 gives "8.8", 90 gives "9".
    static QString zheLabel(double value);

    bool busy() const { return m_busy; }
    bool busyShown() const;
    bool hasOrder() const { return m_order.has_value(); }
    QString tableLabel() const;
    QString statusText() const;
    Tone::Value statusTone() const;
    QString tradeNoText() const;
    QVariantList tags() const { return m_tags; }
    bool closeEnabled() const { return !m_busy; }
    QVariantList headerButtons() const { return m_headerButtons; }
    QString peopleText() const;
    QString remarkText() const;
    bool remarkEmpty() const;
    bool hasMember() const;
    QString memberName() const;
    QString memberLine() const;
    bool detachShown() const;
    bool attachEnabled() const;
    QString memberLockLine() const;
    static QString noLinesText() { return QStringLiteral("还没点菜，中间点一下菜品"); }
    OrderLinesModel *lines() { return &m_lines; }
    QVariantList totals() const { return m_totals; }
    QVariantList featureButtons() const { return m_featureButtons; }
    QVariantList bottomButtons() const { return m_bottomButtons; }
    bool holdsEnabled() const { return !m_busy; }

signals:
    void changed();
    void busyChanged();
    void busyShownChanged();
    // The lists QML repeats over notify only when they differ, so a control under the finger is
    // not rebuilt by an unrelated change.
    void tagsChanged();
    void headerButtonsChanged();
    void totalsChanged();
    void featureButtonsChanged();
    void bottomButtonsChanged();

private:
    void _sync();
    void _syncLists();
    QVariantList _tags() const;
    QVariantList _headerButtons() const;
    QVariantList _totals() const;
    QVariantList _featureButtons() const;
    QVariantList _bottomButtons() const;

    QPointer<PosNotifier> m_pos;
    QPointer<ProfileSource> m_profile;
    std::optional<DishOrder> m_order;
    ShopFeatures m_features;
    bool m_busy = false;
    std::optional<AdminSession> m_admin;
    OrderLinesModel m_lines;
    QVariantList m_tags;
    QVariantList m_headerButtons;
    QVariantList m_totals;
    QVariantList m_featureButtons;
    QVariantList m_bottomButtons;
};
