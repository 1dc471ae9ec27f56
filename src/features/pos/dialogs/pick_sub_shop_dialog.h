#pragma once

#include "data/models/admin_session.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

// Asks which sub-shop a new order belongs to (PickSubShopDialog.qml); completes with the chosen
// sub-shop's id, none when nothing was chosen.
QCoro::Task<std::optional<qint64>> showPickSubShopDialog(QList<SubShopOption> subShops);
