#include "data/models/json_read.h"

#include "core/utils/money.h"
#include "core/utils/number_text.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace JsonRead {
namespace {

// Whether a finite amount lies beyond what the desk holds (Money::holds): the figures of one answer
// are subtracted from one another in fen, which must not leave a qint64.
bool beyondMoney(double yuan)
{
    return std::isfinite(yuan) && !Money::holds(yuan);
}

// An amount the desk cannot hold is not a figure to show as any other: the answer is refused.
double checkedMoney(double yuan)
{
    if (beyondMoney(yuan))
        throw ModelReadError(
            QStringLiteral("malformed answer: an amount of %1 yuan is beyond what the desk can hold").arg(yuan));
    return yuan;
}

// A JSON number that Qt holds as a whole number (QJsonDocument reads 3.0 as 3 too).
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

[[noreturn]] void fail(const QString &field, const QString &expected, const QJsonValue &value)
{
    throw ModelReadError(
        QStringLiteral("malformed answer: field \"%1\" must be %2, got %3").arg(field, expected, kindName(value)));
}

// A whole decimal number: optional blanks around, an optional sign, ASCII digits only (QString's own
// parser would take full-width digits too); none when it does not fit a qint64.
std::optional<qint64> parseWhole(const QString &text)
{
    return parseWholeNumber(text.trimmed());
}

// A plain decimal as prices come ("25", "18.50", "-3.5"): an optional minus, digits without a
// needless leading zero, at most one point with digits on both sides, 15 digits at most. Its value
// is the digits as a whole number divided by a power of ten, both exact in a double, so the one
// rounding of the division gives what toDouble gives, without its locale machinery. None for any
// other text, which toDouble reads.
std::optional<double> plainDecimal(QStringView text)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 16)
        return std::nullopt;
    quint64 whole = 0;
    qsizetype digits = 0;
    qsizetype point = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            whole = whole * 10 + (c - u'0');
            ++digits;
        } else if (c == u'.' && point < 0 && i > 0 && i + 1 < text.size()) {
            point = i;
        } else {
            return std::nullopt;
        }
    }
    if (digits > 15 || (text[0] == u'0' && text.size() > 1 && point != 1))
        return std::nullopt;
    const double value = double(whole) / kTens[point < 0 ? 0 : text.size() - point - 1];
    return negative ? -value : value;
}

std::optional<double> parseDecimal(const QString &text)
{
    if (const auto plain = plainDecimal(text))
        return plain;
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

// What a non-number value is parsed from: only texts can hold a number; the text forms of booleans,
// null, objects and arrays never parse.
QString parsableText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

} // namespace

qint64 toInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        if (const auto whole = wholeNumber(value))
            return *whole;
        const double truncated = std::trunc(value.toDouble());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(truncated) || truncated >= limit || truncated < -limit)
            return 0;
        return qint64(truncated);
    }
    return parseWhole(parsableText(value)).value_or(0);
}

qint64 toCount(const QJsonValue &value, const QString &field)
{
    const qint64 count = toInt(value);
    // toInt gives 0 for a number beyond qint64, so the size is judged on the value as sent.
    const double sent = value.isDouble() ? value.toDouble() : double(count);
    bool beyond = count > std::numeric_limits<int>::max() || count < std::numeric_limits<int>::min()
                  || std::abs(sent) >= 2147483648.0;
    if (!beyond && value.isString() && count == 0) {
        // Digits too many for any integer are beyond the range too, not an unreadable text.
        const QString text = value.toString().trimmed();
        QStringView digits(text);
        if (digits.startsWith(u'-') || digits.startsWith(u'+'))
            digits = digits.mid(1);
        while (digits.startsWith(u'0'))
            digits = digits.mid(1);
        beyond = digits.size() > 10
                 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    if (beyond)
        throw ModelReadError(
            QStringLiteral("malformed answer: field \"%1\" holds a count beyond the integer range").arg(field));
    return count;
}

std::optional<qint64> toOptionalInt(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return toInt(value);
}

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    return wholeNumber(value);
}

std::optional<qint64> toStrictOptionalInt(const QJsonValue &value, const QString &field)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (const auto whole = wholeNumber(value))
        return whole;
    fail(field, QStringLiteral("an integer or null"), value);
}

qint64 numberOnlyInt(const QJsonValue &value)
{
    return value.isDouble() ? toInt(value) : 0;
}

double numberOnlyMoney(const QJsonValue &value)
{
    return value.isDouble() ? checkedMoney(value.toDouble()) : 0.0;
}

qint64 strictNumberInt(const QJsonValue &value, const QString &field)
{
    if (value.isNull() || value.isUndefined())
        return 0;
    if (!value.isDouble())
        fail(field, QStringLiteral("a number or null"), value);
    return toInt(value);
}

double strictNumberMoney(const QJsonValue &value, const QString &field)
{
    if (value.isNull() || value.isUndefined())
        return 0.0;
    if (!value.isDouble())
        fail(field, QStringLiteral("a number or null"), value);
    return checkedMoney(value.toDouble());
}

QString strictText(const QJsonValue &value, const QString &field, const QString &fallback)
{
    if (value.isNull() || value.isUndefined())
        return fallback;
    if (!value.isString())
        fail(field, QStringLiteral("a text or null"), value);
    return value.toString();
}

double toMoney(const QJsonValue &value)
{
    return toOptionalMoney(value).value_or(0.0);
}

std::optional<double> toOptionalMoney(const QJsonValue &value)
{
    if (value.isDouble())
        return checkedMoney(value.toDouble());
    const std::optional<double> parsed = parseDecimal(parsableText(value));
    if (parsed)
        checkedMoney(*parsed);
    return parsed;
}

QString toText(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return fallback;
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (const auto whole = wholeNumber(value))
            return QString::number(*whole);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return fallback;
}

std::optional<QString> toOptionalText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return toText(value);
}

bool toFlag(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

bool toFlagDefaultTrue(const QJsonValue &value)
{
    return !(value.isBool() && !value.toBool());
}

QStringList toTextList(const QJsonValue &value)
{
    QStringList texts;
    if (!value.isArray())
        return texts;
    const QJsonArray array = value.toArray();
    texts.reserve(array.size());
    for (const QJsonValue &entry : array)
        texts.append(toText(entry));
    return texts;
}

QJsonArray listArray(const QJsonValue &value, const QString &field)
{
    if (value.isNull() || value.isUndefined())
        return QJsonArray();
    if (!value.isArray())
        fail(field, QStringLiteral("a list or null"), value);
    return value.toArray();
}

QList<QJsonObject> objectList(const QJsonValue &value, const QString &field)
{
    QList<QJsonObject> objects;
    const QJsonArray array = listArray(value, field);
    objects.reserve(array.size());
    for (const QJsonValue &entry : array) {
        if (entry.isObject())
            objects.append(entry.toObject());
    }
    return objects;
}

QJsonObject requiredObject(const QJsonValue &value, const QString &field)
{
    if (value.isNull() || value.isUndefined())
        return QJsonObject();
    if (!value.isObject())
        fail(field, QStringLiteral("an object or null"), value);
    return value.toObject();
}

QList<qint64> intList(const QJsonValue &value, const QString &field)
{
    QList<qint64> numbers;
    if (value.isNull() || value.isUndefined())
        return numbers;
    if (!value.isArray())
        fail(field, QStringLiteral("a list or null"), value);
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        const qint64 number = toInt(entry);
        if (number > 0)
            numbers.append(number);
    }
    return numbers;
}

double roundMoney(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QString trimDecimals(double amount)
{
    QString text = Money::text(amount);
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace JsonRead
