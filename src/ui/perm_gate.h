#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProfileSource;

// A control's permission check, as QML properties that follow the signed-in profile:
//
//   FilledButton {
//       PermGate { id: gate; permission: "report.read" }
//       enabled: gate.allowed
//       ToolTip.text: gate.reason
//       ToolTip.visible: hovered && !gate.allowed
//   }
//
// allowed = adminCan(profile, permission); reason is "" when allowed, else the refusal text.
class PermGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString permission READ permission WRITE setPermission NOTIFY permissionChanged)
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY allowedChanged)
public:
    // Watches currentProfileSource() as installed when the gate is made.
    explicit PermGate(QObject *parent = nullptr);
    // Watches source (tests).
    PermGate(ProfileSource *source, QObject *parent);

    QString permission() const { return m_permission; }
    void setPermission(const QString &permission);

    bool allowed() const { return m_allowed; }
    QString reason() const { return m_reason; }

signals:
    void permissionChanged();
    void allowedChanged();

private:
    void _update();

    QPointer<ProfileSource> m_source;
    QString m_permission;
    bool m_allowed = true;
    QString m_reason;
};
