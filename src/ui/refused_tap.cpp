#include "ui/refused_tap.h"

#include "ui/snack_bar_service.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>

RefusedTap::RefusedTap(SnackBarService *snackBar, QObject *parent)
    : QObject(parent)
    , m_snackBar(snackBar)
{
}

RefusedTap *RefusedTap::instance()
{
    static RefusedTap *tap = new RefusedTap(SnackBarService::instance());
    return tap;
}

RefusedTap *RefusedTap::create(QQmlEngine *, QJSEngine *)
{
    RefusedTap *tap = instance();
    QQmlEngine::setObjectOwnership(tap, QQmlEngine::CppOwnership);
    return tap;
}

bool RefusedTap::tap(QQuickItem *control)
{
    if (!control || control->isEnabled())
        return false;
    QVariant spec = control->property("spec");
    // A description made in QML (an object literal, a row of a list) comes as a JavaScript value.
    if (spec.metaType() == QMetaType::fromType<QJSValue>())
        spec = spec.value<QJSValue>().toVariant();
    return say(spec.toMap().value(QStringLiteral("refusal")).toString());
}

bool RefusedTap::say(const QString &refusal)
{
    if (refusal.isEmpty() || !m_snackBar)
        return false;
    if (!(m_snackBar->showing() && m_snackBar->text() == refusal))
        m_snackBar->show(refusal);
    return true;
}

QQuickItem *RefusedTap::disabledControlAt(QQuickItem *root, QPointF scenePoint) const
{
    QQuickItem *item = root;
    while (item) {
        if (!item->isEnabled() && item->property("spec").isValid())
            return item;
        QList<QQuickItem *> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        QQuickItem *under = nullptr;
        // The child drawn on top first.
        for (auto it = children.crbegin(); it != children.crend() && !under; ++it)
            if ((*it)->isVisible() && (*it)->contains((*it)->mapFromScene(scenePoint)))
                under = *it;
        item = under;
    }
    return nullptr;
}
