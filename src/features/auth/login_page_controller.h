#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class SessionNotifier;

// The sign-in page's state and rules: the red error line under the form, the busy flag of the
// session, the server caption, and the version footer with its manual update check. The page
// passes what was typed; it goes when the page goes, so an answer that arrives later writes
// nothing.
class LoginPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString checkButtonText READ checkButtonText NOTIFY checkingChanged)
public:
    explicit LoginPageController(QObject *parent = nullptr);

    QString error() const { return m_error; }
    bool busy() const;
    QString baseUrl() const;
    // "当前版本 <label>" once the label is known; a full-width blank before, so the line keeps
    // its height.
    QString versionLine() const;
    bool checking() const { return m_checking; }
    QString checkButtonText() const;

    // Signs in with the account trimmed and the password exactly as typed. Blank fields: the
    // error line asks for both and nothing is sent. A new attempt clears the old error first.
    Q_INVOKABLE void submit(const QString &username, const QString &password);
    QCoro::Task<> _submit(QString username, QString password);

    // The manual update check; a tap while one runs does nothing.
    Q_INVOKABLE void checkForUpdate();

signals:
    void errorChanged();
    void busyChanged();
    void checkingChanged();

private:
    void _setError(const QString &error);
    QCoro::Task<> _check();

    QPointer<SessionNotifier> m_session;
    QString m_error;
    bool m_busy = false;
    QString m_versionLabel;
    bool m_checking = false;
};
