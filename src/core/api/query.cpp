/*
 * Collects a request's pairs in order and joins them into one percent-encoded query.
 */
#include "core/api/query.h"

#include <QUrl>

ApiQuery::ApiQuery(std::initializer_list<std::pair<QString, Value>> items)
{
    for (const auto &[key, value] : items)
        add(key, value);
}

ApiQuery &ApiQuery::add(const QString &key, const Value &value)
{
    m_items.append({key, value.text});
    return *this;
}

QByteArray ApiQuery::encoded() const
{
    QByteArray out;
    for (const auto &[key, value] : m_items) {
        // Empty only before the first pair, since every pair writes at least its "=".
        if (!out.isEmpty())
            out.append('&');
        out.append(QUrl::toPercentEncoding(key));
        out.append('=');
        out.append(QUrl::toPercentEncoding(value));
    }
    return out;
}
