#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class SessionNotifier;
struct AdminSession;

// The signed-in frame: the shop, the account and sign-out after a confirmation.
class WorkbenchFrameModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString shopName READ shopName NOTIFY profileChanged)
    Q_PROPERTY(QString subShopName READ subShopName NOTIFY profileChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY profileChanged)
public:
    explicit WorkbenchFrameModel(QObject *parent = nullptr);

    QString shopName() const;
    QString subShopName() const;
    QString accountName() const;

    // Asks "退出登录"; only a yes signs out.
    Q_INVOKABLE void signOut();
    QCoro::Task<> _signOut();

signals:
    void profileChanged();

private:
    // The signed-in profile, or null.
    const AdminSession *_admin() const;

    QPointer<SessionNotifier> m_session;
};
