/*
 * Rewrites values and addresses so that they can be logged. url() splits the encoded query into
 * pairs and sends each decoded value through value(), which chooses by key between the full mask,
 * phone() and the text unchanged.
 */
#include "core/api/log_mask.h"

#include <QByteArray>
#include <QList>

namespace LogMask {
namespace {

bool isDigits(const QString &text)
{
    // The loop finds nothing wrong in an empty text, so without this check it would count as
    // digits.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

bool isSecretKey(QStringView key)
{
    return key == u"password" || key == u"auth_code" || key == u"vcode";
}

QString phone(const QString &number)
{
    constexpr qsizetype kept = 4;
    if (number.size() <= kept)
        return QString(number.size(), QLatin1Char('*'));
    return QString(number.size() - kept, QLatin1Char('*')) + number.right(kept);
}

QString value(QStringView key, const QString &value)
{
    if (isSecretKey(key))
        return QString::fromLatin1(kMask);
    // A search key with a letter in it, such as a member's name, fails isDigits() and stays
    // readable.
    if (key == u"phone" || key == u"mobile" || (key == u"search_key" && isDigits(value.trimmed())))
        return phone(value);
    return value;
}

QString url(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString(QUrl::FullyEncoded);
    QUrl shown = url;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray masked;
    const QList<QByteArray> pairs = query.split('&');
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i)
            masked.append('&');
        const QByteArray &pair = pairs.at(i);
        const qsizetype equals = pair.indexOf('=');
        // A part without "=" has no value to mask and is copied as it stands.
        if (equals < 0) {
            masked.append(pair);
            continue;
        }
        const QByteArray rawKey = pair.left(equals);
        // The key is decoded before it is compared, so "%70hone" is masked like "phone".
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(rawKey));
        const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
        const QString shownText = value(key, text);
        masked.append(rawKey).append('=');
        // An unmasked value keeps its original encoding byte for byte. A masked one is encoded
        // again with "*" left alone, so phone=13812345678 shows as phone=*******5678 and not as a
        // run of %2A.
        masked.append(shownText == text ? pair.mid(equals + 1) : QUrl::toPercentEncoding(shownText, "*"));
    }
    shown.setQuery(QString::fromLatin1(masked), QUrl::StrictMode);
    return shown.toString(QUrl::FullyEncoded);
}

} // namespace LogMask
