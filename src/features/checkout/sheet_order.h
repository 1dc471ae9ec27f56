#pragma once

#include <QtGlobal>

class PosNotifier;

// The checkout sheets that act on the order they were opened for.
namespace SheetOrder {

// The order is still the workbench's current one (the holder's operations act on that); otherwise
// a snack bar says so and nothing may be sent.
bool stillCurrent(PosNotifier *pos, qint64 orderId);

} // namespace SheetOrder
