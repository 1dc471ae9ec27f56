#pragma once

#include <QString>

#include <stdexcept>
#include <utility>

// An answer a model cannot read: a list field that is neither an array nor null, a nested record of
// the wrong JSON kind, an id that must be an integer and is not. It is deliberately not an
// ApiException: the guards that turn back-end errors into a message let it pass, because it points
// at a broken answer, not at something the cashier can fix.
//
// It carries two texts: what() (and detail()) says in English what was wrong, for the log and
// never for the screen; userMessage() is the Chinese sentence a screen shows. A holder that knows
// which record it was reading gives it a more precise one with withUserMessage().
class ModelReadError : public std::runtime_error
{
public:
    explicit ModelReadError(const QString &detail, QString userMessage = defaultUserMessage())
        : std::runtime_error(detail.toStdString())
        , m_userMessage(std::move(userMessage))
    {
    }

    // What was wrong with the answer, for the log.
    QString detail() const { return QString::fromUtf8(what()); }
    // What the cashier is told.
    const QString &userMessage() const { return m_userMessage; }

    // The same error, told to the cashier as message.
    ModelReadError withUserMessage(QString message) const { return ModelReadError(detail(), std::move(message)); }

    static QString defaultUserMessage() { return QStringLiteral("服务端返回的数据无法识别"); }

private:
    QString m_userMessage;
};
