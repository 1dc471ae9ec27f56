#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FullscreenController;
class SessionNotifier;
struct SessionState;

// What the workbench's top bar (TopBar.qml) shows and what its taps do: the context chip under the
// title (label, red attention, whether it switches, the spinner while the session is busy), the
// entries of the menus "营业", "订单" and "更多" with their badges, and the full-screen entry that
// names what a tap does. The bar tests no permissions: the page's handler of an entry does.
//
// Taps come in as activate(key). The update check and the full-screen switch run here; every other
// key is handed to the page through requested(key):
//   "shift", "dailyReport", "takeout", "kds", "holds", "history", "memberHub", "refresh", "logout",
//   and "switchContext" for the chip.
class TopBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The counts behind the badges; the page binds them (held orders from the workbench, the other
    // two from the takeout list and the kitchen board).
    Q_PROPERTY(int holdsCount READ holdsCount WRITE setHoldsCount NOTIFY countsChanged)
    Q_PROPERTY(int takeoutWaiting READ takeoutWaiting WRITE setTakeoutWaiting NOTIFY countsChanged)
    Q_PROPERTY(int kdsTodo READ kdsTodo WRITE setKdsTodo NOTIFY countsChanged)

    // The chip shows only while an account is signed in.
    Q_PROPERTY(bool contextShown READ contextShown NOTIFY sessionChanged)
    Q_PROPERTY(QString contextLabel READ contextLabel NOTIFY sessionChanged)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY sessionChanged)
    // A tap on the chip opens the switch (unfold icon shown).
    Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY sessionChanged)
    // A sign-in or switch runs: a switchable chip shows a spinner and takes no tap.
    Q_PROPERTY(bool switching READ switching NOTIFY sessionChanged)

    // The sum of the three counts ("订单"'s own badge); a badge shows only above 0.
    Q_PROPERTY(int ordersBadge READ ordersBadge NOTIFY countsChanged)
    // Menu entries as {key, label, icon, badge, danger}, in menu order.
    Q_PROPERTY(QVariantList businessEntries READ businessEntries CONSTANT)
    Q_PROPERTY(QVariantList orderEntries READ orderEntries NOTIFY countsChanged)
    Q_PROPERTY(QVariantList moreEntries READ moreEntries NOTIFY fullscreenChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY fullscreenChanged)

public:
    // Over the registry's session holder and the process-wide full-screen controller.
    explicit TopBarModel(QObject *parent = nullptr);
    TopBarModel(SessionNotifier *session, FullscreenController *fullscreen, QObject *parent = nullptr);

    int holdsCount() const { return m_holds; }
    void setHoldsCount(int count);
    int takeoutWaiting() const { return m_takeout; }
    void setTakeoutWaiting(int count);
    int kdsTodo() const { return m_kds; }
    void setKdsTodo(int count);

    bool contextShown() const;
    QString contextLabel() const;
    bool needsAttention() const;
    bool canSwitch() const;
    bool switching() const;
    int ordersBadge() const;
    QVariantList businessEntries() const;
    QVariantList orderEntries() const;
    QVariantList moreEntries() const;
    bool fullscreen() const;

    // Shop, sub-shop part (or what stands for it) and the account's name, empty parts dropped,
    // joined with " · ".
    static QString contextLabelOf(const SessionState &state);
    // The shop has no canteen module, or it has two or more sub-shops and none is chosen.
    static bool needsAttentionOf(const SessionState &state);
    // Two or more canteen shops, or at least one sub-shop.
    static bool canSwitchOf(const SessionState &state);

    // A tap on the entry of that key (or "switchContext" for the chip). screen is the page the
    // update check reports to.
    Q_INVOKABLE void activate(const QString &key, QObject *screen = nullptr);

signals:
    void requested(const QString &key);
    void countsChanged();
    void sessionChanged();
    void fullscreenChanged();

private:
    QPointer<SessionNotifier> m_session;
    QPointer<FullscreenController> m_fullscreen;
    int m_holds = 0;
    int m_takeout = 0;
    int m_kds = 0;
};
