#pragma once

#include "ui/snack_bar_service.h"

#include <QPointer>
#include <QStringList>

// What the cashier is told from the moment it is made: the bars the snack bar showed since, in
// order (the window's bar unless given another).
class Told
{
public:
    explicit Told(SnackBarService *bar = SnackBarService::instance())
        : m_bar(bar)
        , m_from(bar->history().size())
    {
    }

    QStringList said() const { return m_bar ? m_bar->history().mid(m_from) : QStringList(); }

private:
    QPointer<SnackBarService> m_bar;
    qsizetype m_from;
};
