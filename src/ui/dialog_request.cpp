#include "ui/dialog_request.h"

DialogRequest::DialogRequest(QString type, QVariantMap properties, QObject *parent)
    : QObject(parent)
    , m_type(std::move(type))
    , m_properties(std::move(properties))
{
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
    m_done = true;
    m_result = std::move(result);
    emit completed();
}
