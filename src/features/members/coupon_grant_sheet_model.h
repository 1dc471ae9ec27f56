#pragma once

#include "data/models/canteen_member.h"
#include "ui/keyed_list_model.h"
#include "ui/sheet_type.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;

// The coupon grant sheet "优惠券发放": the workbench's coupon templates as rows, the template and
// members chosen, and the grant through the workbench. A template is unavailable when it is
// switched off or none is left ("已发完" wins where both hold); an unavailable row cannot be chosen.
class CouponGrantSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showCouponGrantSheet")
    CANTEEN_SHEET("CouponGrantSheet")
    Q_PROPERTY(QString trailingText READ trailingText NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // One entry per chosen member: {memberId, text}.
    Q_PROPERTY(QVariantList memberChips READ memberChips NOTIFY changed)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        AvailableRole,
        ChosenRole,
    };

    explicit CouponGrantSheetModel(PosNotifier *pos, QObject *parent = nullptr);
    ~CouponGrantSheetModel() override;

    static bool available(const CouponTemplate &tpl);
    // The name, or "优惠券" without one.
    static QString rowTitle(const CouponTemplate &tpl);
    // "满 50 元 减 10 元 · 剩 380 张 · 领后 30 天有效", with " · 已发完" or " · 已停用" when unavailable.
    static QString rowSubtitle(const CouponTemplate &tpl);
    // "张伟 13800138001", or the name alone without a phone.
    static QString chipText(const CanteenMember &member);

    QString trailingText() const;
    QString confirmText() const;
    bool canSubmit() const;
    bool busy() const;
    bool loading() const;
    bool empty() const { return !loading() && m_rows.isEmpty(); }
    QVariantList memberChips() const;
    const std::optional<CouponTemplate> &chosen() const { return m_chosen; }
    const QList<CanteenMember> &members() const { return m_members; }

    // Right after the sheet is shown.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void pickMembers();
    // Removes every chosen member with this id.
    Q_INVOKABLE void removeMember(qint64 memberId);
    Q_INVOKABLE void confirm();

    void setMembers(QList<CanteenMember> members);
    QCoro::Task<> runPickMembers();
    QCoro::Task<> runSubmit();

signals:
    void changed();
    // Granted: the sheet closes with true.
    void closeRequested();

private:
    // A template as its row shows it now.
    struct Row
    {
        CouponTemplate tpl;
        bool chosen = false;
    };

    void _syncRows();

    QPointer<PosNotifier> m_pos;
    std::optional<CouponTemplate> m_chosen;
    QList<CanteenMember> m_members;
    KeyedRows<Row> m_rows;
};

// Opens the sheet; true after a grant, none when closed otherwise.
QCoro::Task<std::optional<bool>> showCouponGrantSheet(PosNotifier *pos);
