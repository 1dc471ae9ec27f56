#pragma once

#include "data/models/canteen_member.h"
#include "ui/keyed_list_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class Clock;
class ClockTimer;
class PosNotifier;

// The member pickers: a search field over the workbench's member search, and the results as rows.
// A search goes out 320 ms after the last keystroke, with the text as it then stands (tick() is
// what the pause's timer calls). The single picker closes with the tapped member; the multi picker
// keeps a selection in tick order (a member unticked and ticked again moves to the end), which
// also holds members the current search does not return.
class MemberPickerModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showMemberPicker and showMemberMultiPicker")
    Q_PROPERTY(bool multi READ multi CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    // Not searching and nothing found: "没有匹配的会员".
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // "已选 2 人"
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    // "确认 2 人", or "请选择会员" with nothing selected.
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    static constexpr int kPauseMs = 320;

    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        // The first character of the name, "?" without one.
        AvatarRole,
        HasLevelRole,
        // Named "ticked" in QML: a delegate's own "checked" is taken.
        CheckedRole,
        // What a screen reader says for the row: everything the row shows, in its order.
        SpokenRole,
    };

    // preselected: the multi picker's starting selection, in its order. clock: null for the desk's.
    MemberPickerModel(PosNotifier *pos, bool multi, QList<CanteenMember> preselected = {}, Clock *clock = nullptr,
                      QObject *parent = nullptr);
    ~MemberPickerModel() override;

    // "<phone> · <discount>", or the discount alone without a phone.
    static QString subtitleOf(const CanteenMember &member);
    static QString avatarOf(const CanteenMember &member);
    static QString spokenOf(const CanteenMember &member, bool multi);

    bool multi() const { return m_multi; }
    QString title() const;
    QString text() const { return m_text; }
    // Every change of the text starts the pause again.
    void setText(const QString &text);
    bool searching() const;
    bool empty() const { return !searching() && m_rows.isEmpty(); }
    QString selectedText() const;
    QString confirmText() const;
    bool canConfirm() const { return !m_selected.isEmpty(); }
    // The selection in tick order.
    const QList<CanteenMember> &selection() const { return m_selected; }
    // The member the single picker was closed with.
    const std::optional<CanteenMember> &chosen() const { return m_chosen; }
    // A search's pause is running.
    bool pausing() const;

    // Once the dialog is shown: the first page of all members.
    Q_INVOKABLE void opened();
    // The pause is over: the search goes out with the text as it stands.
    Q_INVOKABLE void tick();
    // Enter in the search field: a search still waiting for its pause goes out at once (a
    // scanner gun ends the number with Enter); with none waiting, nothing.
    Q_INVOKABLE void searchNow();
    // The single picker's tap on a row: the member to answer the dialog with (none for a row
    // that is gone).
    Q_INVOKABLE QVariant choose(int row);
    // The multi picker's answer: the selection in tick order.
    Q_INVOKABLE QVariant answer() const;
    // The multi picker's tap on a row or its checkbox.
    Q_INVOKABLE void toggle(int row);
    // The dialog closes: the pause stops and no search goes out.
    Q_INVOKABLE void close();

signals:
    void changed();
    void textChanged();

private:
    // A member found, as its row shows it now.
    struct Row
    {
        CanteenMember member;
        bool checked = false;
    };

    void _search(const QString &text);
    void _syncRows();
    bool _isSelected(qint64 id) const;

    QPointer<PosNotifier> m_pos;
    bool m_multi;
    Clock *m_clock;
    ClockTimer *m_pause;
    QString m_text;
    QList<CanteenMember> m_selected;
    std::optional<CanteenMember> m_chosen;
    KeyedRows<Row> m_rows;
};

// The single picker ("挂会员"): the tapped member, none when closed otherwise.
QCoro::Task<std::optional<CanteenMember>> showMemberPicker(PosNotifier *pos);
// The multi picker ("选择会员"): the selection in tick order, never empty; none when closed otherwise.
QCoro::Task<std::optional<QList<CanteenMember>>> showMemberMultiPicker(PosNotifier *pos,
                                                                       QList<CanteenMember> preselected);
