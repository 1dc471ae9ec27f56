#pragma once

#include "core/async/guard.h"
#include "data/models/canteen_member.h"
#include "data/models/dish_order.h"
#include "ui/keyed_list_model.h"
#include "ui/sheet_type.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;
class SheetOrderFigures;

// "消费卡券核销": a member's consumption card found by phone and redeemed against the order; a
// balance card takes an amount. The rows are the cards of the holder found. The phone sent is the
// one whose cards were found: editing the phone after a search drops the result, so a card is never
// charged under another number. Works on the order it was opened with; a charge that got no
// business answer reads that order and the card holder's cards again and draws them.
class CardChargeSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showCardChargeSheet")
    CANTEEN_SHEET("CardChargeSheet")
    Q_PROPERTY(QString owedNote READ owedNote NOTIFY changed)
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString holderLine READ holderLine NOTIFY changed)
    Q_PROPERTY(bool needsAmount READ needsAmount NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        BalanceRole,
        SelectedRole,
    };

    CardChargeSheetModel(PosNotifier *pos, DishOrder order, QObject *parent = nullptr);

    // "次卡", "时长卡", "积分卡"; any other type as it comes.
    static QString typeLabel(const QString &cardType);
    // "次卡 · 剩 3 次 · 有效期至 2026-12-31" (the date only when the card has one).
    static QString subtitleOf(const UserCardOption &card);

    QString owedNote() const;
    QString phoneText() const { return m_phoneText; }
    void setPhoneText(const QString &text);
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    bool searching() const;
    bool busy() const;
    // "先查卡" before a result, "该会员没有可核销的卡券" for one without cards, "" otherwise.
    QString emptyText() const;
    // "会员：张伟 13800138001" ("会员：" and the phone alone without a name), "" without a result.
    QString holderLine() const;
    const std::optional<UserCardOption> &selected() const { return m_selected; }
    bool needsAmount() const { return m_selected && m_selected->needsAmount(); }
    bool canConfirm() const;
    QString confirmText() const { return m_selected ? QStringLiteral("确认核销") : QStringLiteral("请先选卡"); }
    // What the sheet read after a charge that got no business answer; "" otherwise.
    QString notice() const;

    // "查卡" and Enter in the phone field.
    Q_INVOKABLE void search();
    Q_INVOKABLE void select(qint64 cardId);
    Q_INVOKABLE void confirm();
    QCoro::Task<> lookUp();
    QCoro::Task<> send();
    // After a charge that got no business answer: the order and the holder's cards read again.
    QCoro::Task<> recheck();

signals:
    void changed();
    void done();
    // A refusal of the sheet's own, for a snack bar.
    void refused(const QString &text);

private:
    struct Row
    {
        UserCardOption card;
        bool selected = false;
    };

    void _sync();

    QPointer<PosNotifier> m_pos;
    SheetOrderFigures *m_figures;
    // The amount of the charge last sent (none for a card charged by count).
    std::optional<double> m_sentAmount;
    QString m_phoneText;
    QString m_amountText;
    // The trimmed phone of the search whose result is shown.
    QString m_searchedPhone;
    std::optional<UserCardOption> m_selected;
    // Numbers the searches: only the latest one picks a single card.
    RequestSerial m_searches;
    bool m_submitting = false;
    KeyedRows<Row> m_rows;
};

QCoro::Task<std::optional<bool>> showCardChargeSheet(PosNotifier *pos, DishOrder order);
