#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// Request bodies for the back-end, written by our own writer: QJsonDocument would write the
// amount 12.0 as 12 and sort the keys. Here every value says what it is:
//
//   JsonBody body{{"dish_id", dish.id},                       // integer
//                 {"quantity", 2},                            // integer
//                 {"price", BodyValue::money(12)},            // amount: goes out as 12.0
//                 {"remark", remark},                         // text
//                 {"member_id", BodyValue::optional(memberId)}}; // integer or null
//   body.set("items", BodyArray{JsonBody{{"id", 3}}});
//   QByteArray bytes = body.toJson(); // {"dish_id":7,"quantity":2,"price":12.0,...}
//
// Keys keep the order in which they were first set. A double never converts on its own: say
// BodyValue::money(x) (written with a fraction part) or BodyValue::integer(n).
//
// In a coroutine, build the body in a named local before the co_await: g++ 12 rejects a braced
// list inside a co_await expression ("array used as initializer"):
//   JsonBody body{{"order_id", id}};
//   co_return co_await m_api->postData(path, body);

class JsonBody;
class BodyArray;

class BodyValue
{
public:
    // null
    BodyValue() = default;
    BodyValue(std::nullptr_t) {}
    BodyValue(bool value)
        : m_value(value)
    {
    }
    // Ids and counts: written as integers.
    template<std::integral T>
    requires(!std::same_as<T, bool>) BodyValue(T value)
        : m_value(static_cast<qint64>(value))
    {
    }
    template<std::floating_point T> BodyValue(T) = delete; // amounts must be explicit: BodyValue::money(x)
    BodyValue(const QString &text)
        : m_value(text)
    {
    }
    BodyValue(const char *text)
        : m_value(QString::fromUtf8(text))
    {
    }
    BodyValue(const JsonBody &object);
    BodyValue(const BodyArray &array);

    // An amount in yuan, written with a fraction part (12 -> 12.0, 12.5 -> 12.5). toJson() raises
    // std::invalid_argument for a value that is not finite.
    static BodyValue money(double yuan);
    // The wire text of an amount as money() writes it ("12.0", "8.5"), for keys that carry an
    // amount as a text. Raises std::invalid_argument for a value that is not finite.
    static QByteArray moneyText(double yuan);
    static BodyValue integer(qint64 value) { return BodyValue(value); }
    static BodyValue text(const QString &value) { return BodyValue(value); }
    // The value, or null when empty.
    template<typename T> static BodyValue optional(const std::optional<T> &value)
    {
        return value ? BodyValue(*value) : BodyValue();
    }

    enum class Kind {
        Null,
        Bool,
        Integer,
        Money,
        Text,
        Object,
        Array
    };
    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // The text of a Text value; empty for any other kind.
    QString textValue() const;

    // Appends this value's JSON text. With maskSecrets, members are written as the request log
    // shows them (LogMask::value).
    void write(QByteArray &out, bool maskSecrets) const;

private:
    struct Money
    {
        double yuan;
    };
    std::variant<std::monostate, bool, qint64, Money, QString, std::shared_ptr<const JsonBody>,
                 std::shared_ptr<const BodyArray>>
        m_value;
};

// A JSON object with its keys in insertion order.
class JsonBody
{
public:
    JsonBody() = default;
    JsonBody(std::initializer_list<std::pair<QString, BodyValue>> members);

    // Sets key: replaces the value in place when the key is present, else appends it.
    JsonBody &set(const QString &key, BodyValue value);
    bool contains(const QString &key) const;
    QStringList keys() const;
    bool isEmpty() const { return m_members.isEmpty(); }

    QByteArray toJson() const;
    // The same text as the request log shows it: secrets masked, phone numbers but for their last
    // four digits (LogMask::value).
    QByteArray toLogJson() const;

    void write(QByteArray &out, bool maskSecrets) const;

private:
    QList<std::pair<QString, BodyValue>> m_members;
};

// A JSON array of body values.
class BodyArray
{
public:
    BodyArray() = default;
    BodyArray(std::initializer_list<BodyValue> values);

    BodyArray &append(BodyValue value);
    qsizetype size() const { return m_values.size(); }

    QByteArray toJson() const;
    void write(QByteArray &out, bool maskSecrets) const;

private:
    QList<BodyValue> m_values;
};
