#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One opening of a dialog or sheet. The dialog service hands it to the dialog as its `request`
// property; the dialog calls finish(value) with the chosen value. Closing the dialog any other way
// dismisses the request (no value). Only the first of them counts.
class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialog requests are made by DialogService")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(bool done READ isDone NOTIFY completed)
public:
    DialogRequest(QString type, QVariantMap properties, QObject *parent = nullptr);

    // The QML type of the dialog, e.g. "ConfirmDialog", and what it was opened with.
    const QString &type() const { return m_type; }
    const QVariantMap &properties() const { return m_properties; }
    // The view-model it was opened with (the property `model`), or null.
    QObject *model() const;
    // What it was opened with under the name: the initial property, else the model's property.
    QVariant openedWith(const QString &name) const;

    bool isDone() const { return m_done; }
    // The chosen value; none when dismissed or still open.
    const std::optional<QVariant> &result() const { return m_result; }

    Q_INVOKABLE void finish(const QVariant &value = QVariant(true));
    Q_INVOKABLE void dismiss();

signals:
    void completed();

private:
    void _complete(std::optional<QVariant> result);

    QString m_type;
    QVariantMap m_properties;
    std::optional<QVariant> m_result;
    bool m_done = false;
};
