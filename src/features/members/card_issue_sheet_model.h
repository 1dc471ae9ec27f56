#pragma once

#include "state/card_issue_notifier.h"
#include "ui/keyed_list_model.h"
#include "ui/sheet_type.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class SnackBarService;

// The card-issue sheet "开卡 / 充值" over CardIssueNotifier: the phone, quantity and code fields,
// the card products as rows, and every label and enabled flag the sheet shows. It puts each new
// message of the holder in a queued snack bar and clears it. An amount typed must be a finite
// number and a number of uses a whole one of at least 0, or "确认开卡" stays disabled; an empty
// field reads as 0 and is refused with its message.
class CardIssueSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showCardIssueSheet")
    CANTEEN_SHEET("CardIssueSheet")
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY fieldsChanged)
    Q_PROPERTY(QString quantityText READ quantityText WRITE setQuantityText NOTIFY fieldsChanged)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY fieldsChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(bool hasMember READ hasMember NOTIFY changed)
    // "张伟 · 13800138001"
    Q_PROPERTY(QString memberChip READ memberChip NOTIFY changed)
    Q_PROPERTY(QString queryText READ queryText NOTIFY changed)
    Q_PROPERTY(bool queryEnabled READ queryEnabled NOTIFY changed)
    Q_PROPERTY(bool loadingCards READ loadingCards NOTIFY changed)
    Q_PROPERTY(bool cardsEmpty READ cardsEmpty NOTIFY changed)
    // "none" (no card picked), "duration", "times" or "amount".
    Q_PROPERTY(QString quantityMode READ quantityMode NOTIFY changed)
    // The grey line in place of the field: without a card, and for a duration card.
    Q_PROPERTY(QString quantityNote READ quantityNote NOTIFY changed)
    Q_PROPERTY(QString quantityLabel READ quantityLabel NOTIFY changed)
    Q_PROPERTY(QString sendText READ sendText NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SubtitleRole,
        PickedRole,
    };

    // snackBar: null for the window's.
    CardIssueSheetModel(CardIssueNotifier *holder, SnackBarService *snackBar = nullptr, QObject *parent = nullptr);
    ~CardIssueSheetModel() override;

    QString phoneText() const { return m_phone; }
    void setPhoneText(const QString &text);
    QString quantityText() const { return m_quantity; }
    void setQuantityText(const QString &text);
    QString codeText() const { return m_code; }
    void setCodeText(const QString &text);

    QString badge() const;
    bool hasMember() const;
    QString memberChip() const;
    QString queryText() const;
    bool queryEnabled() const;
    bool loadingCards() const;
    bool cardsEmpty() const;
    QString quantityMode() const;
    QString quantityNote() const;
    QString quantityLabel() const;
    QString sendText() const;
    bool sendEnabled() const;
    // The typed quantity as the picked card takes it; 0 where the text is none.
    double typedQuantity() const;
    bool confirmEnabled() const;

    // Right after the sheet is shown: a fresh holder and product list.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void query();
    Q_INVOKABLE void dropMember();
    Q_INVOKABLE void pick(int row);
    Q_INVOKABLE void send();
    Q_INVOKABLE void confirm();

    QCoro::Task<> runQuery(QString phone);
    QCoro::Task<> runSubmit();

signals:
    void changed();
    void fieldsChanged();
    // The card was issued: the sheet closes.
    void closeRequested();

private:
    // A card product as its row shows it now.
    struct Row
    {
        ConsumptionCard card;
        bool picked = false;
    };

    void _syncRows();
    SnackBarService *_snackBar() const;

    QPointer<CardIssueNotifier> m_holder;
    QPointer<SnackBarService> m_snackBar;
    QString m_phone;
    QString m_quantity;
    QString m_code;
    KeyedRows<Row> m_rows;
};

// Opens the sheet; completes when it closes.
QCoro::Task<> showCardIssueSheet(CardIssueNotifier *holder);
