#pragma once

#include <QString>

#include <optional>

// A sheet whose write got no business answer (a dropped or cut connection, a time-out, an
// unreadable or empty body, a gateway's page): the write may have gone through or not. The sheet
// reads again what the write changes and draws its own figures from that read; this holds what the
// sheet says meanwhile and whether it may offer its confirm. Where the read shows the write went
// through, the sheet ends as done instead, saying so with doneText().
class LostAnswer
{
public:
    enum class Stage {
        // Nothing was lost (or the cashier has confirmed again since).
        None,
        // The read runs: the sheet still shows the figures from before the write.
        Reading,
        // The read answered and the sheet shows its figures; the write did not show in them.
        Redrawn,
        // The read failed too: the figures shown are from before the write.
        Unread,
        // Nothing the desk can read shows the write: the cashier has to look elsewhere.
        Unreadable,
    };

    // action: what the write does, in the cashier's words ("核销", "退款", "交班"); lookHere: where
    // the cashier can see whether it went through ("「收款记录」或「历史订单」").
    LostAnswer(QString action, QString lookHere);

    Stage stage() const { return m_stage; }
    void reading() { m_stage = Stage::Reading; }
    void redrawn() { m_stage = Stage::Redrawn; }
    void unread() { m_stage = Stage::Unread; }
    void unreadable() { m_stage = Stage::Unreadable; }
    void clear() { m_stage = Stage::None; }

    // No confirm with the figures from before the write: not while the read runs, nor once it failed.
    bool blocksConfirm() const { return m_stage != Stage::None && m_stage != Stage::Redrawn; }
    // The line the sheet shows, "" at None.
    QString notice() const;
    // What the snack bar says once the read shows the write went through, with what the read found
    // after it ("，本单待收 ¥1.00").
    QString doneText(const QString &found = QString()) const;

    // Whether a figure the write lowers came down by the amount written (within half a fen), or by
    // at least a fen where the back-end decides the amount (none).
    static bool lowered(double before, double after, std::optional<double> amount);
    // Whether a figure moved by at least a fen either way.
    static bool moved(double before, double after);

private:
    QString m_action;
    QString m_lookHere;
    Stage m_stage = Stage::None;
};
