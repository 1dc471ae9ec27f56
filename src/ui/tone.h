#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour a view-model gives a value, a tag or a status line, by what it means; AppTheme.toneColor
// turns it into the theme's colour. Models return it and QML compares with it (Tone.Error), so no
// model needs the theme and no sheet spells a colour as a word.
namespace Tone {
Q_NAMESPACE
QML_ELEMENT

enum Value {
    // The dark text (onSurface).
    Plain,
    // Grey, for what is settled or out of play (onSurfaceVariant).
    Muted,
    // Red: a shortfall, a deduction, a cancelled line, money still owed.
    Error,
    // Green: paid, handed out, a surplus.
    Positive,
    // Amber: still in the kitchen, on its way.
    Warning,
    // The brand teal: running, a number the cashier reads out.
    Primary,
};
Q_ENUM_NS(Value)

} // namespace Tone
