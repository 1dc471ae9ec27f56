#include "ui/lost_answer.h"

#include <cmath>
#include <utility>

LostAnswer::LostAnswer(QString action, QString lookHere)
    : m_action(std::move(action))
    , m_lookHere(std::move(lookHere))
{
}

QString LostAnswer::notice() const
{
    switch (m_stage) {
    case Stage::None: break;
    case Stage::Reading: return QStringLiteral("没收到%1结果，正在重新读取…").arg(m_action);
    case Stage::Redrawn:
        return QStringLiteral("没收到%1结果，上面已是重新读取的数字，请核对后再决定是否重新%1").arg(m_action);
    case Stage::Unread:
        return QStringLiteral("没收到%1结果，也没能重新读取：请到%2里核对，不要直接重新%1").arg(m_action, m_lookHere);
    case Stage::Unreadable:
        return QStringLiteral("没收到%1结果：请到%2里核对，不要直接重新%1").arg(m_action, m_lookHere);
    }
    return QString();
}

QString LostAnswer::doneText(const QString &found) const
{
    return QStringLiteral("没收到%1结果，重新读取后确认已%1").arg(m_action) + found;
}

bool LostAnswer::lowered(double before, double after, std::optional<double> amount)
{
    const double down = before - after;
    if (!std::isfinite(down))
        return false;
    if (amount)
        return std::isfinite(*amount) && down > 0 && std::abs(down - *amount) < 0.005;
    return down >= 0.005;
}

bool LostAnswer::moved(double before, double after)
{
    const double change = after - before;
    return std::isfinite(change) && std::abs(change) >= 0.005;
}
