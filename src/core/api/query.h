#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <concepts>
#include <utility>

// The query of a request: key/value pairs in the order they were added, each key and value
// percent-encoded on its own (QUrlQuery would leave "+" as is, and the server reads it as a
// blank). Every repository builds its queries with it:
//
//   ApiQuery query{{"page", page}, {"keyword", keyword}};   // page=2&keyword=A%2BB
//   if (!status.isEmpty()) query.add("status", status);
//   co_return co_await m_api->getList(path, query);   // a named local, not a braced list: g++ 12
//                                                     // rejects braces inside a co_await
class ApiQuery
{
public:
    // A value as it goes on the wire: text, or an integer written in decimal.
    struct Value
    {
        Value(const QString &text)
            : text(text)
        {
        }
        Value(const char *text)
            : text(QString::fromUtf8(text))
        {
        }
        template<std::integral T>
        requires(!std::same_as<T, bool>) Value(T number)
            : text(QString::number(number))
        {
        }
        Value(bool flag)
            : text(flag ? QStringLiteral("true") : QStringLiteral("false"))
        {
        }
        template<std::floating_point T> Value(T) = delete; // write amounts as text yourself
        QString text;
    };

    ApiQuery() = default;
    ApiQuery(std::initializer_list<std::pair<QString, Value>> items);

    // Appends one pair (a key may repeat).
    ApiQuery &add(const QString &key, const Value &value);

    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<std::pair<QString, QString>> &items() const { return m_items; }

    // "k1=v1&k2=v2", every key and value percent-encoded (only A-Z a-z 0-9 - . _ ~ stay as
    // they are); empty for an empty query.
    QByteArray encoded() const;

private:
    QList<std::pair<QString, QString>> m_items;
};
