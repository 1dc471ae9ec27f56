#pragma once

#include "data/models/json_read.h"
#include "data/models/model_read_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Reading a large list answer ({"code": 0, "data": [...]}, the catalogue's dishes) straight from its
// text into records, without building the JSON tree first. The text is checked once in full, as
// strictly as the JSON parser or more, and the records are then read from it by the same rules as
// their fromJson. Whatever this pass does not take as it is (a malformed text, escapes in a key, a
// field given twice, a record a reader refuses, nesting deeper than kMaxDepth, an envelope that is
// not a plain success) makes it give up, and the caller reads the answer as usual: the outcome,
// records or error, is always the one the usual reading gives.
namespace JsonScan {

// How deep the checked text may nest; deeper text is left to the usual reading.
inline constexpr int kMaxDepth = 64;

class CheckedText;

// The text of one JSON value inside a checked answer.
struct Span
{
    const char *begin = nullptr;
    const char *end = nullptr;
    const CheckedText *text = nullptr;

    bool isEmpty() const { return begin == end; }
    char first() const { return *begin; }
};

// The scan gives up: the answer is left to the usual reading.
struct GiveUp
{};

// An answer's text checked to be one JSON object or array by the strict grammar (no raw control
// characters in texts, only the standard escapes, no lone surrogates, well-formed UTF-8 without
// noncharacters), nesting at most kMaxDepth deep, with only whitespace around it; and where each of
// its objects and arrays ends, so that reading it passes over each value once.
class CheckedText
{
public:
    // False where text breaks those rules. text must outlive this.
    bool check(QByteArrayView text);

    // The whole value.
    Span whole() const { return m_whole; }
    // The end of the object or array that begins at begin.
    const char *endOfContainer(const char *begin) const;

private:
    const char *checkValue(const char *p, const char *end, int depth);

    std::vector<std::pair<const char *, const char *>> m_containers; // in the order they begin
    Span m_whole;
};

// The value a checked scalar's text stands for, as the JSON parser gives it: a text, a number (an
// integer where the parser keeps one), true, false or null. An object or array is parsed as it is.
QJsonValue valueOf(Span value);

// The checked value starting at from (after any whitespace before it), up to end.
Span valueAt(const char *from, const char *end, const CheckedText *text);

// The raw text of a checked JSON text value without its quotes, when it holds no escape.
std::optional<QByteArrayView> plainText(Span value);

// A checked object's members in order: each key's raw text (escapes given up on) and its value.
class Members
{
public:
    explicit Members(Span object);

    // The next member; false after the last.
    bool next(QByteArrayView &key, Span &value);

private:
    const char *m_at;
    const char *m_end;
    const CheckedText *m_text;
};

// A checked array's entries in order.
class Entries
{
public:
    explicit Entries(Span array);

    bool next(Span &value);

private:
    const char *m_at;
    const char *m_end;
    const CheckedText *m_text;
};

// The object entries of a checked array read by T::fromText, in order; other entries are skipped.
template<typename T> QList<T> records(Span array)
{
    QList<T> read;
    Entries entries(array);
    Span entry;
    while (entries.next(entry)) {
        if (entry.first() == '{')
            read.append(T::fromText(entry));
    }
    return read;
}

// The fields a record reads from a checked object, found by name: the counterpart of
// JsonRead::FieldValues for the text, with the same operations, so that one reading serves both.
template<qsizetype N> class TextFields
{
public:
    TextFields(Span object, const QLatin1StringView (&names)[N])
    {
        Members members(object);
        QByteArrayView key;
        Span value;
        while (members.next(key, value)) {
            for (qsizetype i = 0; i < N; ++i) {
                if (key.size() == names[i].size() && key == QByteArrayView(names[i].data(), names[i].size())) {
                    if (!m_value[i].isEmpty())
                        throw GiveUp{}; // the usual reading decides which of the two counts
                    m_value[i] = value;
                    break;
                }
            }
        }
    }

    QJsonValue operator[](qsizetype i) const
    {
        return m_value[i].isEmpty() ? QJsonValue(QJsonValue::Undefined) : valueOf(m_value[i]);
    }

    QString text(qsizetype i, const QString &fallback, std::initializer_list<const JsonRead::SharedText *> shared) const
    {
        if (const auto plain = plainText(m_value[i])) {
            for (const JsonRead::SharedText *candidate : shared) {
                if (*plain == QByteArrayView(candidate->latin.data(), candidate->latin.size()))
                    return candidate->text;
            }
        }
        return JsonRead::toText((*this)[i], fallback);
    }

    // toList's reading of field i: missing or null gives an empty list, an array its object entries
    // read by T::fromText; any other kind is left to the usual reading, which refuses it.
    template<typename T> QList<T> list(qsizetype i, const QString &) const
    {
        const Span value = m_value[i];
        if (value.isEmpty() || value.first() == 'n')
            return {};
        if (value.first() != '[')
            throw GiveUp{};
        return records<T>(value);
    }

private:
    std::array<Span, N> m_value{};
};

// The records of a list answer's text as ApiClient::getList and RepositorySupport::records read
// them, or none where the text is left to that reading. Reading the same answer the usual way gives
// the same records.
template<typename T> std::optional<QList<T>> listAnswer(QByteArrayView body)
{
    CheckedText text;
    if (!text.check(body))
        return std::nullopt;
    try {
        const Span whole = text.whole();
        if (whole.first() != '{')
            return std::nullopt;
        Span code;
        Span data;
        Members members(whole);
        QByteArrayView key;
        Span value;
        while (members.next(key, value)) {
            Span *kept = key == "code" ? &code : key == "data" ? &data : nullptr;
            if (!kept)
                continue;
            if (!kept->isEmpty())
                return std::nullopt;
            *kept = value;
        }
        // Success as the envelope's reading has it: "code" absent, null or the number 0.
        if (!code.isEmpty() && code.first() != 'n') {
            const QJsonValue number = valueOf(code);
            if (!number.isDouble() || number.toDouble() != 0.0)
                return std::nullopt;
        }
        if (data.isEmpty() || data.first() != '[')
            return std::nullopt;
        return records<T>(data);
    } catch (const GiveUp &) {
        return std::nullopt;
    } catch (const ModelReadError &) {
        return std::nullopt; // the usual reading names the field
    }
}

} // namespace JsonScan
