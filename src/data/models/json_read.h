#pragma once

#include "data/models/model_read_error.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

// How every record reads the back-end's JSON. The back-end's answers are not always tidy: a field may
// be missing, null, a number where a text is expected or a numeric text where a number is expected.
// A record reads such values leniently and takes a default; it fails only where a list or a nested
// record has a kind that cannot be meant (see objectList, requiredObject, intList), or where a
// record reads an id strictly.
namespace JsonRead {

// Integer: a JSON integer as it is, any other number truncated toward zero, otherwise the value's
// text parsed as a whole decimal number ("12" gives 12, "3.5" gives 0); 0 when nothing fits.
qint64 toInt(const QJsonValue &value);

// A count the desk sends back (a line's quantity): read as toInt, but a number beyond the int range,
// in whatever form, throws ModelReadError naming `field` instead of being cut.
qint64 toCount(const QJsonValue &value, const QString &field);

// Missing or null gives none; any other value is read by toInt (so "" gives 0, not none).
std::optional<qint64> toOptionalInt(const QJsonValue &value);

// A JSON integer (3.0 included: Qt reads it as 3) gives its value; every other value gives none.
std::optional<qint64> jsonInteger(const QJsonValue &value);

// Strict id: a JSON integer gives its value, missing or null gives none, any other kind throws
// ModelReadError naming `field`.
std::optional<qint64> toStrictOptionalInt(const QJsonValue &value, const QString &field);

// JSON numbers only, a fraction truncated toward zero; every other value, numeric text included,
// gives 0 without failing.
qint64 numberOnlyInt(const QJsonValue &value);

// JSON numbers only; every other value, numeric text included, gives 0.0 without failing.
double numberOnlyMoney(const QJsonValue &value);

// Strict readings for records whose every field must have its own JSON kind: missing or null gives
// the default; a JSON number (a fraction truncated for the integer) or a JSON text as the reader
// says; any other kind throws ModelReadError naming `field`.
qint64 strictNumberInt(const QJsonValue &value, const QString &field);
double strictNumberMoney(const QJsonValue &value, const QString &field);
QString strictText(const QJsonValue &value, const QString &field, const QString &fallback = QString());

// Money in yuan as sent (never rounded here): a JSON number, or the value's text parsed as a decimal
// number; 0.0 when that fails. "nan" and "inf" are not numbers. An amount of 2^62 fen or more either
// way (about 4.6e16 yuan), beyond what the desk holds (Money::holds), throws ModelReadError: the
// answer is refused. The same holds for every money reader below.
double toMoney(const QJsonValue &value);

// Missing or null gives none; a JSON number its value; any other value is parsed from its text and
// gives none when that fails.
std::optional<double> toOptionalMoney(const QJsonValue &value);

// Text form: missing or null gives `fallback`; a text as it is; a number in decimal; true/false as
// the words; an object or array as compact JSON. Never trimmed.
QString toText(const QJsonValue &value, const QString &fallback = QString());

// Missing or null gives none; anything else its text form.
std::optional<QString> toOptionalText(const QJsonValue &value);

// True only for the JSON literal true.
bool toFlag(const QJsonValue &value);

// False only for the JSON literal false.
bool toFlagDefaultTrue(const QJsonValue &value);

// Each entry's text form when the value is an array, in order; otherwise an empty list.
QStringList toTextList(const QJsonValue &value);

// The JSON-object entries of a list field, in order; non-object entries are skipped. Missing or null
// gives an empty list; any other kind throws ModelReadError naming `field`.
QList<QJsonObject> objectList(const QJsonValue &value, const QString &field);

// The array of a list field: missing or null gives an empty array; any other kind than an array
// throws ModelReadError naming `field`.
QJsonArray listArray(const QJsonValue &value, const QString &field);

// A list of records read by T::fromJson, by the rule of objectList.
template<typename T> QList<T> toList(const QJsonValue &value, const QString &field)
{
    const QJsonArray array = listArray(value, field);
    QList<T> records;
    records.reserve(array.size());
    for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it) {
        if (it->isObject())
            records.append(T::fromJson(it->toObject()));
    }
    return records;
}

// The names of the fields a record reads, made once for each kind of record (a function-local static):
// each name as a CBOR text, which an object's keys are compared with where they lie (QCborMap shares
// the QJsonObject's data), so no QString is made for a key, and the names in the order an object keeps
// its keys (by code point, the parser's and insert()'s order).
template<qsizetype N> class FieldNames
{
public:
    explicit FieldNames(const QLatin1StringView (&names)[N])
    {
        std::array<qsizetype, N> order;
        for (qsizetype i = 0; i < N; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&names](qsizetype a, qsizetype b) {
            return std::lexicographical_compare(names[a].begin(), names[a].end(), names[b].begin(), names[b].end(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
        for (qsizetype k = 0; k < N; ++k) {
            m_field[k] = order[k];
            m_sorted[k] = QCborValue(names[order[k]]);
        }
    }

    // The k-th name in key order, and which of the record's fields it names.
    const QCborValue &sorted(qsizetype k) const { return m_sorted[k]; }
    qsizetype field(qsizetype k) const { return m_field[k]; }

private:
    std::array<QCborValue, N> m_sorted;
    std::array<qsizetype, N> m_field;
};

// A text that many records hold ("enable", "single"): a field that holds it is given this one QString,
// shared, instead of a copy made for each record.
struct SharedText
{
    explicit SharedText(QLatin1StringView latin)
        : text(latin)
        , cbor(latin)
    {
    }

    QString text;
    QCborValue cbor;
};

// The values of the fields a record reads, found in one pass over its object: [i] gives what
// json.value(names[i]) gives (undefined when the key is missing). An object keeps its keys unique (the
// parser keeps the last of a repeated key, as value() then finds) and sorted, and the names are taken
// in that order, so each key is compared with the names from the last one found on: a key that is no
// field's costs a comparison with each name after it, any other key one. It keeps positions in json:
// use it while json lives, unchanged.
template<qsizetype N> class FieldValues
{
public:
    FieldValues(const QJsonObject &json, const FieldNames<N> &names)
        : m_map(QCborMap::fromJsonObject(json))
        , m_json(json.constBegin())
    {
        m_at.fill(-1);
        qsizetype next = 0;
        qsizetype at = 0;
        for (auto it = m_map.constBegin(), end = m_map.constEnd(); it != end && next < N; ++it, ++at) {
            const QCborValue key = it.key();
            for (qsizetype k = next; k < N; ++k) {
                if (key == names.sorted(k)) {
                    m_at[names.field(k)] = at;
                    next = k + 1;
                    break;
                }
            }
        }
    }

    QJsonValue operator[](qsizetype i) const
    {
        return m_at[i] < 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(m_json[m_at[i]]);
    }

    // toText(value, fallback) of field i, but a text equal to one of `shared` gives that one's QString.
    QString text(qsizetype i, const QString &fallback, std::initializer_list<const SharedText *> shared) const
    {
        if (m_at[i] >= 0) {
            const QCborValue value = (m_map.constBegin() + m_at[i]).value();
            if (value.isString()) {
                for (const SharedText *candidate : shared) {
                    if (value == candidate->cbor)
                        return candidate->text;
                }
            }
        }
        return toText((*this)[i], fallback);
    }

private:
    QCborMap m_map;
    QJsonObject::const_iterator m_json;
    std::array<qsizetype, N> m_at;
};

// A nested record that must be an object, null or missing: null and missing give an empty object;
// any other kind throws ModelReadError naming `field`.
QJsonObject requiredObject(const QJsonValue &value, const QString &field);

// A nested record read only when the value is an object; anything else gives none without failing.
template<typename T> std::optional<T> toOptionalRecord(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return T::fromJson(value.toObject());
}

// Integer list: missing or null gives an empty list; an array gives each entry read by toInt,
// keeping only values greater than 0; any other kind throws ModelReadError naming `field`.
QList<qint64> intList(const QJsonValue &value, const QString &field);

// Rounds an amount the client computes to fen: the amount times 100 in double precision, rounded
// to the nearest whole number with halves away from zero, divided by 100. The multiplication comes
// first, so 2.675 gives 2.68 and 1.005 gives 1.0.
double roundMoney(double amount);

// The money text (Money::text) without needless zeros after the point: 8.5 gives "8.5", 9 gives
// "9", 0.05 gives "0.05", 0 gives "0".
QString trimDecimals(double amount);

} // namespace JsonRead
