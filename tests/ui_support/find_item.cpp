// The item search of the view tests, apart from them: the app harness uses it too, and the harness
// is linked without Qt Quick Test where a program only runs the desk.
#include "view_test.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace ViewTest {

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

QQuickItem *findItem(QQuickWindow *window, const QString &objectName)
{
    return window ? findItem(window->contentItem(), objectName) : nullptr;
}

} // namespace ViewTest
