/*
 * Turns a tree of typed values into compact JSON, appended piece by piece to one byte buffer.
 * toJson() and toLogJson() start with an empty buffer and call write(), which recurses through
 * objects and arrays down to the text, number and money writers. The maskSecrets flag travels down
 * the same path, so the sent text and the logged text come from one walk and share layout and key
 * order.
 */
#include "core/api/json_writer.h"

#include "core/api/log_mask.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Works on UTF-8 bytes, so characters outside ASCII go out unescaped as their multi-byte
// sequences.
void writeText(QByteArray &out, const QString &text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out.append(buf);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeMoney(QByteArray &out, double yuan)
{
    // JSON has no notation for NaN or infinity. The throw comes before this amount is appended,
    // but a caller's buffer may already hold the members before it.
    if (!std::isfinite(yuan))
        throw std::invalid_argument("amount in a request body is not a finite number");
    // Shortest fixed notation that reads back as the same double (0.1 -> "0.1").
    const QByteArray text = QByteArray::number(yuan, 'f', QLocale::FloatingPointShortest);
    out.append(text);
    // 12 gives "12" and becomes "12.0", while 12.5 stays as it is. The 'f' format has no exponent,
    // so the suffix always lands after plain digits.
    if (!text.contains('.'))
        out.append(".0");
}

} // namespace

// Holds a copy of the object, so later changes to the original don't show here. Copies of this
// BodyValue share that one constant object.
BodyValue::BodyValue(const JsonBody &object)
    : m_value(std::make_shared<const JsonBody>(object))
{
}

BodyValue::BodyValue(const BodyArray &array)
    : m_value(std::make_shared<const BodyArray>(array))
{
}

QByteArray BodyValue::moneyText(double yuan)
{
    QByteArray out;
    writeMoney(out, yuan);
    return out;
}

BodyValue BodyValue::money(double yuan)
{
    BodyValue value;
    value.m_value = Money{yuan};
    return value;
}

QString BodyValue::textValue() const
{
    return kind() == Kind::Text ? std::get<QString>(m_value) : QString();
}

void BodyValue::write(QByteArray &out, bool maskSecrets) const
{
    // kind() is the variant's index, so the order of Kind must match the order of the variant's
    // types, or std::get throws.
    switch (kind()) {
    case Kind::Null: out.append("null"); break;
    case Kind::Bool: out.append(std::get<bool>(m_value) ? "true" : "false"); break;
    case Kind::Integer: out.append(QByteArray::number(std::get<qint64>(m_value))); break;
    case Kind::Money: writeMoney(out, std::get<Money>(m_value).yuan); break;
    case Kind::Text: writeText(out, std::get<QString>(m_value)); break;
    case Kind::Object: std::get<std::shared_ptr<const JsonBody>>(m_value)->write(out, maskSecrets); break;
    case Kind::Array: std::get<std::shared_ptr<const BodyArray>>(m_value)->write(out, maskSecrets); break;
    }
}

JsonBody::JsonBody(std::initializer_list<std::pair<QString, BodyValue>> members)
{
    for (const auto &member : members)
        set(member.first, member.second);
}

// A linear search keeps keys unique and in order: setting a, b, then a again leaves a first, with
// the new value.
JsonBody &JsonBody::set(const QString &key, BodyValue value)
{
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    m_members.append({key, std::move(value)});
    return *this;
}

bool JsonBody::contains(const QString &key) const
{
    for (const auto &member : m_members)
        if (member.first == key)
            return true;
    return false;
}

QStringList JsonBody::keys() const
{
    QStringList result;
    for (const auto &member : m_members)
        result.append(member.first);
    return result;
}

QByteArray JsonBody::toJson() const
{
    QByteArray out;
    write(out, false);
    return out;
}

QByteArray JsonBody::toLogJson() const
{
    QByteArray out;
    write(out, true);
    return out;
}

void JsonBody::write(QByteArray &out, bool maskSecrets) const
{
    out.append('{');
    bool first = true;
    for (const auto &[key, value] : m_members) {
        if (!first)
            out.append(',');
        first = false;
        writeText(out, key);
        out.append(':');
        // The key is tested before the value's kind, so a number or a whole object under a secret
        // key is replaced by the mask text.
        if (maskSecrets && LogMask::isSecretKey(key))
            writeText(out, QString::fromLatin1(LogMask::kMask));
        else if (maskSecrets && value.kind() == BodyValue::Kind::Text)
            writeText(out, LogMask::value(key, value.textValue()));
        else
            value.write(out, maskSecrets);
    }
    out.append('}');
}

BodyArray::BodyArray(std::initializer_list<BodyValue> values)
    : m_values(values)
{
}

BodyArray &BodyArray::append(BodyValue value)
{
    m_values.append(std::move(value));
    return *this;
}

QByteArray BodyArray::toJson() const
{
    QByteArray out;
    write(out, false);
    return out;
}

void BodyArray::write(QByteArray &out, bool maskSecrets) const
{
    out.append('[');
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (i)
            out.append(',');
        m_values.at(i).write(out, maskSecrets);
    }
    out.append(']');
}
