#include "state/kds_state.h"

QList<KdsScope> kdsScopes()
{
    return {KdsScope::Todo, KdsScope::Done};
}

QString kdsScopeLabel(KdsScope scope)
{
    return scope == KdsScope::Todo ? QStringLiteral("待出餐") : QStringLiteral("已出餐");
}

QString kdsScopeApiValue(KdsScope scope)
{
    return scope == KdsScope::Todo ? QStringLiteral("todo") : QStringLiteral("done");
}
