#pragma once

#include <QString>

#include <stdexcept>

// An answer a model cannot read: a list field that is neither an array nor null, a nested record of
// the wrong JSON kind, an id that must be an integer and is not. It is deliberately not an
// ApiException: the guards that turn back-end errors into a message let it pass, because it points
// at a broken answer, not at something the cashier can fix.
class ModelReadError : public std::runtime_error
{
public:
    explicit ModelReadError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
