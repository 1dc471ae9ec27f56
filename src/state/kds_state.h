#pragma once

#include "data/models/kds_board.h"

#include <QList>
#include <QString>

#include <optional>

// The tab of the kitchen board.
enum class KdsScope {
    Todo,
    Done,
};

// Both tabs, in the order their chips show.
QList<KdsScope> kdsScopes();
// The chip text: "待出餐", "已出餐".
QString kdsScopeLabel(KdsScope scope);
// The board read's "scope" value: "todo", "done".
QString kdsScopeApiValue(KdsScope scope);

// What the kitchen board shows. Only KdsNotifier writes it.
struct KdsState
{
    KdsScope scope = KdsScope::Todo;
    // The last board read; once read it is replaced, never cleared.
    std::optional<KdsBoard> board;
    // A read is in flight while no board has been read yet (the spinner).
    bool loading = false;
    // The order whose whole-order pickup is in flight.
    std::optional<qint64> busyOrderId;
    // The order line whose per-cup action is in flight.
    std::optional<qint64> busyItemId;
    // Orders and portions still to hand out (the top bar's badge).
    qint64 todoOrderCount = 0;
    qint64 todoQuantity = 0;
    // Pickup numbers are called aloud.
    bool voiceEnabled = true;
    // One-shot message for the board's snack bar.
    std::optional<QString> toast;

    // Nothing to list: not loading, and no board or a board without orders.
    bool isBlank() const { return !loading && (!board || board->orders.isEmpty()); }

    friend bool operator==(const KdsState &, const KdsState &) = default;
};
