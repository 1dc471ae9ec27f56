#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// What the request log never writes in clear: the sign-in password, the payment code a scanner
// gun reads off the customer's phone, SMS verification codes, and members' phone numbers (all but
// their last four digits, which is enough to tell two requests apart).
namespace LogMask {

inline constexpr char kMask[] = "******";

// "password", "auth_code", "vcode": masked whole, in a body or a query.
bool isSecretKey(QStringView key);

// The value of key as the log shows it: a secret masked whole; a phone number ("phone", "mobile",
// or a member search key made of digits) masked but for its last four digits; anything else as
// it is.
QString value(QStringView key, const QString &value);

// A phone number masked but for its last four characters ("13812345678" gives "*******5678"); one
// of four or fewer characters is masked whole.
QString phone(const QString &number);

// The address as the log shows it: fully encoded, each query value through value().
QString url(const QUrl &url);

} // namespace LogMask
