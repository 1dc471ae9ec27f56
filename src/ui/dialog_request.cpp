/*
 * Keeps what a dialog was opened with and settles its result once, through _complete.
 */
#include "ui/dialog_request.h"

DialogRequest::DialogRequest(QString type, QVariantMap properties, QObject *parent)
    : QObject(parent)
    , m_type(std::move(type))
    , m_properties(std::move(properties))
{
}

QObject *DialogRequest::model() const
{
    return m_properties.value(QStringLiteral("model")).value<QObject *>();
}

QVariant DialogRequest::openedWith(const QString &name) const
{
    // Tests for the key, not the value, so a property passed as null still wins over the model's.
    if (m_properties.contains(name))
        return m_properties.value(name);
    QObject *viewModel = model();
    return viewModel ? viewModel->property(name.toUtf8().constData()) : QVariant();
}

void DialogRequest::finish(const QVariant &value)
{
    _complete(value);
}

void DialogRequest::dismiss()
{
    _complete(std::nullopt);
}

void DialogRequest::_complete(std::optional<QVariant> result)
{
    if (m_done)
        return;
    // Flag and result are set before the signal, so its receivers read the final result and a
    // dismiss from one of them changes nothing.
    m_done = true;
    m_result = std::move(result);
    emit completed();
}
