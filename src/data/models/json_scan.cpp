/*
 * Checks a JSON text once against a strict grammar, then reads values straight from its bytes, so
 * that no tree is built for the whole text. CheckedText::check has to succeed first: it records
 * where each object and array begins and ends, and the readers use those records to step over
 * nested values without scanning them. The readers test little themselves, because they rely on
 * that check. Spans point into the checked bytes and at their CheckedText, so both must stay alive
 * and unchanged while a span is in use. Where a reader cannot be sure of giving what Qt's parser
 * gives, it throws GiveUp.
 */
#include "data/models/json_scan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace JsonScan {

namespace {

// The four whitespace characters of JSON and no others; std::isspace would also take a vertical
// tab or a form feed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// The four hex digits at p as a UTF-16 unit.
bool hex4(const char *p, const char *end, char16_t &unit)
{
    if (end - p < 4)
        return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = p[k];
        int digit;
        if (isDigit(c))
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        unit = char16_t(unit * 16 + digit);
    }
    return true;
}

// A code point beyond U+FFFF is escaped as two units, a high surrogate and then a low one.
bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The end of the well-formed UTF-8 sequence of one code point at p (its lead byte 0x80 or more), or
// null: no overlong forms, no surrogates, nothing beyond U+10FFFF, no noncharacters.
const char *checkUtf8(const char *p, const char *end)
{
    const auto lead = uchar(*p);
    int follow;
    char32_t point;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        point = lead & 0x07;
    } else {
        return nullptr;
    }
    // The lead byte and its followers must all fit: with follow = 2, three bytes have to remain.
    if (end - p <= follow)
        return nullptr;
    for (int k = 1; k <= follow; ++k) {
        const auto next = uchar(p[k]);
        if ((next & 0xC0) != 0x80)
            return nullptr;
        point = (point << 6) | (next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Refuses a form longer than needed: E0 80 80 has valid follow bytes but gives 0, below the
    // 0x800 that three bytes must reach. F4 90 80 80 gives 0x110000 and fails the upper bound.
    if (point < least[follow] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return nullptr;
    // Besides U+FDD0 to U+FDEF, the last two code points of every plane are noncharacters; the
    // mask drops the plane and the lowest bit, so U+1FFFE and U+1FFFF both match.
    if ((point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE)
        return nullptr;
    return p + follow + 1;
}

// The end of the text whose opening quote is at p, or null where it breaks the strict grammar.
const char *checkText(const char *p, const char *end)
{
    ++p;
    while (p < end) {
        const auto c = uchar(*p);
        if (c == '"')
            return p + 1;
        // Control characters may stand in a text only as escapes, so a raw line break ends the
        // check.
        if (c < 0x20)
            return nullptr;
        if (c == '\\') {
            if (++p >= end)
                return nullptr;
            switch (*p) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': ++p; break;
            case 'u': {
                char16_t unit;
                if (!hex4(p + 1, end, unit) || isLowSurrogate(unit))
                    return nullptr;
                p += 5;
                if (isHighSurrogate(unit)) {
                    char16_t low;
                    if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !hex4(p + 2, end, low) || !isLowSurrogate(low))
                        return nullptr;
                    p += 6;
                }
                break;
            }
            default: return nullptr;
            }
            continue;
        }
        if (c < 0x80) {
            ++p;
            continue;
        }
        p = checkUtf8(p, end);
        if (!p)
            return nullptr;
    }
    return nullptr;
}

// The end of the number at p by the strict grammar -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?.
const char *checkNumber(const char *p, const char *end)
{
    if (p < end && *p == '-')
        ++p;
    if (p >= end || !isDigit(*p))
        return nullptr;
    // A leading zero ends the whole part. For 012 the number ends after the 0, and checkValue then
    // refuses the 1, where it needs a comma or a closing bracket.
    if (*p == '0') {
        ++p;
    } else {
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        if (p >= end || !isDigit(*p))
            return nullptr;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || !isDigit(*p))
            return nullptr;
        while (p < end && isDigit(*p))
            ++p;
    }
    return p;
}

// Compares only the word's own length; for "truex" the caller meets the x and refuses it.
const char *checkWord(const char *p, const char *end, const char *word)
{
    const auto length = qsizetype(std::strlen(word));
    if (end - p < length || std::memcmp(p, word, size_t(length)) != 0)
        return nullptr;
    return p + length;
}

// The end of the checked value at p (no whitespace before it).
const char *endOf(const char *p, const char *end, const CheckedText *text)
{
    // No bound is tested here, since the check has found the closing quote. The character after a
    // backslash is stepped over, so an escaped quote does not end the text.
    if (*p == '"') {
        for (++p; *p != '"'; ++p) {
            if (*p == '\\')
                ++p;
        }
        return p + 1;
    }
    if (*p == '{' || *p == '[')
        return text->endOfContainer(p);
    while (p < end && !isSpace(*p) && *p != ',' && *p != '}' && *p != ']')
        ++p;
    return p;
}

// Gives the text between the quotes. Without a backslash it is converted in one call; otherwise
// runs of plain bytes and single escapes are appended in turn. A backslash byte never occurs
// inside a multi-byte UTF-8 sequence, so no run cuts a character in two.
QString decodeText(Span value)
{
    const char *p = value.begin + 1;
    const char *end = value.end - 1;
    bool ascii = true;
    const char *escape = nullptr;
    for (const char *q = p; q < end; ++q) {
        if (*q == '\\') {
            escape = q;
            break;
        }
        ascii = ascii && uchar(*q) < 0x80;
    }
    if (!escape)
        return ascii ? QString::fromLatin1(p, end - p) : QString::fromUtf8(p, end - p);
    QString text;
    text.reserve(end - p);
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\')
            ++p;
        if (p > run)
            text += QString::fromUtf8(run, p - run);
        if (p >= end)
            break;
        const char kind = p[1];
        p += 2;
        switch (kind) {
        case 'b': text += u'\b'; break;
        case 'f': text += u'\f'; break;
        case 'n': text += u'\n'; break;
        case 'r': text += u'\r'; break;
        case 't': text += u'\t'; break;
        case 'u': {
            char16_t unit = 0;
            (void)hex4(p, end, unit);
            // Each half of a surrogate pair is appended as its own unit; the two end up side by
            // side and form one character.
            text += QChar(unit);
            p += 4;
            break;
        }
        default: // '"', '\\' and '/' stand for themselves
            text += QLatin1Char(kind);
            break;
        }
    }
    return text;
}

QJsonValue decodeNumber(Span value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // An integer that fits in a qint64 stays one, as the parser keeps it; a longer one becomes a double.
    if (std::none_of(value.begin, value.end, [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
        qint64 whole = 0;
        const auto [stop, failure] = std::from_chars(value.begin, value.end, whole);
        if (failure == std::errc() && stop == value.end)
            return QJsonValue(whole);
    }
    double number = 0;
    const auto [stop, failure] = std::from_chars(value.begin, value.end, number);
    // A number outside the range of a double, such as 1e400, is not given as infinity or zero.
    if (failure != std::errc() || stop != value.end || !std::isfinite(number))
        throw GiveUp{};
    // The parser keeps a number that is a whole qint64 as an integer, whatever its form.
    if (std::trunc(number) == number && number >= -limit && number < limit)
        return QJsonValue(qint64(number));
    // Fractions and numbers beyond a qint64 arrive here: 1e3 has already returned as the integer
    // 1000, while 9223372036854775808 equals the limit and stays a double.
    return QJsonValue(number);
}

} // namespace

// The end of the value at p (no whitespace before it), or null.
const char *CheckedText::checkValue(const char *p, const char *end, int depth)
{
    if (p >= end)
        return nullptr;
    switch (*p) {
    case '"': return checkText(p, end);
    case 't': return checkWord(p, end, "true");
    case 'f': return checkWord(p, end, "false");
    case 'n': return checkWord(p, end, "null");
    case '{':
    case '[': {
        // Each level of nesting is one more recursive call, so this bound also limits the stack
        // used.
        if (depth >= kMaxDepth)
            return nullptr;
        const bool object = *p == '{';
        const char close = object ? '}' : ']';
        // An index, not a reference: nested values append to m_containers, which may move its
        // entries.
        const size_t slot = m_containers.size();
        // Entered before its contents are checked, so the entries stay sorted by begin, as the
        // binary search in endOfContainer needs. The end is filled in at the closing bracket.
        m_containers.emplace_back(p, nullptr);
        p = skipSpace(p + 1, end);
        if (p < end && *p == close)
            return m_containers[slot].second = p + 1;
        while (true) {
            if (object) {
                if (p >= end || *p != '"')
                    return nullptr;
                p = checkText(p, end);
                if (!p)
                    return nullptr;
                p = skipSpace(p, end);
                if (p >= end || *p != ':')
                    return nullptr;
                p = skipSpace(p + 1, end);
            }
            p = checkValue(p, end, depth + 1);
            if (!p)
                return nullptr;
            p = skipSpace(p, end);
            if (p >= end)
                return nullptr;
            if (*p == close)
                return m_containers[slot].second = p + 1;
            if (*p != ',')
                return nullptr;
            // Another member or entry must follow a comma. In [1,] the closing bracket reaches
            // checkNumber and is refused; only an empty container may close without a value.
            p = skipSpace(p + 1, end);
        }
    }
    default: return checkNumber(p, end);
    }
}

// Starting a check discards the records of the previous text, so its spans can no longer be read.
// On failure m_whole keeps its old value and the records may be incomplete; read nothing after
// false.
bool CheckedText::check(QByteArrayView text)
{
    m_containers.clear();
    m_containers.reserve(size_t(text.size() / 64));
    const char *end = text.data() + text.size();
    const char *begin = skipSpace(text.data(), end);
    if (begin >= end || (*begin != '{' && *begin != '['))
        return false;
    const char *p = checkValue(begin, end, 0);
    // Only whitespace may follow the top-level value.
    if (!p || skipSpace(p, end) != end)
        return false;
    m_whole = Span{begin, p, this};
    return true;
}

const char *CheckedText::endOfContainer(const char *begin) const
{
    const auto at = std::lower_bound(m_containers.cbegin(), m_containers.cend(), begin,
                                     [](const auto &container, const char *p) { return container.first < p; });
    if (at == m_containers.cend() || at->first != begin)
        throw GiveUp{}; // not a value of this text: nothing to read it by
    return at->second;
}

Span valueAt(const char *from, const char *end, const CheckedText *text)
{
    const char *begin = skipSpace(from, end);
    return Span{begin, endOf(begin, end, text), text};
}

// A view of the bytes between the quotes, still UTF-8 and not copied. None for a value that is not
// a text or that holds an escape, which needs decodeText.
std::optional<QByteArrayView> plainText(Span value)
{
    if (value.isEmpty() || value.first() != '"')
        return std::nullopt;
    const QByteArrayView inside(value.begin + 1, value.end - 1);
    if (inside.contains('\\'))
        return std::nullopt;
    return inside;
}

// The first byte decides the kind, so the span must not be empty. May throw GiveUp through
// decodeNumber.
QJsonValue valueOf(Span value)
{
    switch (value.first()) {
    case '"': return decodeText(value);
    case 't': return true;
    case 'f': return false;
    case 'n': return QJsonValue(QJsonValue::Null);
    case '{':
    case '[': {
        // Rare where a record reads a single value: the parser's own tree of it.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(value.begin, value.end - value.begin));
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    default: return decodeNumber(value);
    }
}

// The range leaves out both braces, so reaching m_end means that no member is left.
Members::Members(Span object)
    : m_at(object.begin + 1)
    , m_end(object.end - 1)
    , m_text(object.text)
{
}

// Gives the members in text order, a repeated key each time it occurs. For {"a":[1,2],"b":3} the
// first call gives a with [1,2] and leaves m_at at the comma, which the second call steps over. On
// false, key and value are untouched.
bool Members::next(QByteArrayView &key, Span &value)
{
    m_at = skipSpace(m_at, m_end);
    if (m_at < m_end && *m_at == ',')
        m_at = skipSpace(m_at + 1, m_end);
    if (m_at >= m_end)
        return false;
    const char *keyBegin = m_at + 1;
    const char *keyEnd = keyBegin;
    while (*keyEnd != '"') {
        if (*keyEnd == '\\')
            throw GiveUp{}; // a key the parser would unescape first
        ++keyEnd;
    }
    key = QByteArrayView(keyBegin, keyEnd);
    m_at = skipSpace(keyEnd + 1, m_end) + 1; // past the colon
    value = valueAt(m_at, m_end, m_text);
    m_at = value.end;
    return true;
}

Entries::Entries(Span array)
    : m_at(array.begin + 1)
    , m_end(array.end - 1)
    , m_text(array.text)
{
}

// Walks an array as Members walks an object, without keys; an empty array gives false at once.
bool Entries::next(Span &value)
{
    m_at = skipSpace(m_at, m_end);
    if (m_at < m_end && *m_at == ',')
        m_at = skipSpace(m_at + 1, m_end);
    if (m_at >= m_end)
        return false;
    value = valueAt(m_at, m_end, m_text);
    m_at = value.end;
    return true;
}

} // namespace JsonScan
