#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class PageFlows;

// One action a cashier starts from the workbench page: the key the order pane or the top bar sends,
// the title and icon the top bar's menus show, the right it needs before anything happens, and the
// flow that runs it. Every action that moves money or voids names its right here, even where the
// order pane greys its button by the same right; the right is empty only where nothing needs one
// or the flow decides. Each area declares its actions once, in one table beside its flows
// (`KitchenFlows::actions()`); the page hands a key to the area that declares it, the top bar reads
// its menus' titles and icons there, and the tests find every action through the same tables.
struct PageAction
{
    using Flow = QCoro::Task<> (*)(PageFlows *flows);

    QString key;
    QString title;
    QString icon;
    QString permission;
    Flow flow = nullptr;
};

namespace PageActions {

template<typename Method> struct OwnerOf;
template<typename Flows> struct OwnerOf<QCoro::Task<> (Flows::*)()>
{
    using type = Flows;
};

// Calls the member flow on the area's flows object (a plain function, so the table holds no
// lambda and no coroutine of its own: the flow is the area's named member coroutine).
template<auto Method> QCoro::Task<> call(PageFlows *flows)
{
    using Flows = typename OwnerOf<decltype(Method)>::type;
    return (static_cast<Flows *>(flows)->*Method)();
}

// The table entry's flow for an area's member coroutine: `PageActions::flow<&KitchenFlows::openKds>`.
template<auto Method> constexpr PageAction::Flow flow = &call<Method>;

// The action of that key in the table, or none.
const PageAction *find(const QList<PageAction> &actions, const QString &key);

// Every action of the workbench page, area by area, in the order the page looks keys up.
const QList<PageAction> &all();

} // namespace PageActions
