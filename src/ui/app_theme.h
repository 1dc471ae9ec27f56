#pragma once

#include "ui/tone.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The one theme of the desk (light only): the brand teal as primary and accent, a red for errors,
// and the colour roles and corner radii of the newer Material look that the Qt 6.4 Material style
// does not carry itself. The root window applies primary and accent to the Material style; our
// own controls (buttons, fields, dialogs, sheets, snack bars) read the roles, the corner radii and
// the type scale from here; no QML file writes a font size or a tone colour of its own.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor onPrimaryVariant READ onPrimaryVariant CONSTANT)
    Q_PROPERTY(QColor attentionOnPrimary READ attentionOnPrimary CONSTANT)
    Q_PROPERTY(QColor primaryDark READ primaryDark CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor primaryTint READ primaryTint CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor errorDark READ errorDark CONSTANT)
    Q_PROPERTY(QColor notice READ notice CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor positive READ positive CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor disabledContainer READ disabledContainer CONSTANT)
    Q_PROPERTY(QColor disabledContent READ disabledContent CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor media READ media CONSTANT)
    Q_PROPERTY(QColor mediaScrim READ mediaScrim CONSTANT)
    Q_PROPERTY(QColor onMedia READ onMedia CONSTANT)
    Q_PROPERTY(QColor onMediaVariant READ onMediaVariant CONSTANT)
    Q_PROPERTY(int radiusSmall READ radiusSmall CONSTANT)
    Q_PROPERTY(int radiusMedium READ radiusMedium CONSTANT)
    Q_PROPERTY(int radiusLarge READ radiusLarge CONSTANT)
    Q_PROPERTY(int radiusExtraLarge READ radiusExtraLarge CONSTANT)
    Q_PROPERTY(int controlHeight READ controlHeight CONSTANT)
    Q_PROPERTY(int spacingMicro READ spacingMicro CONSTANT)
    Q_PROPERTY(int spacingTiny READ spacingTiny CONSTANT)
    Q_PROPERTY(int spacingXSmall READ spacingXSmall CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacingCompact READ spacingCompact CONSTANT)
    Q_PROPERTY(int spacingMedium READ spacingMedium CONSTANT)
    Q_PROPERTY(int spacingRoomy READ spacingRoomy CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int spacingXLarge READ spacingXLarge CONSTANT)
    Q_PROPERTY(int spacingXXLarge READ spacingXXLarge CONSTANT)
    Q_PROPERTY(int tapSize READ tapSize CONSTANT)
    Q_PROPERTY(int tapSizeLarge READ tapSizeLarge CONSTANT)
    Q_PROPERTY(int mainButtonHeight READ mainButtonHeight CONSTANT)
    Q_PROPERTY(int fieldHeight READ fieldHeight CONSTANT)
    Q_PROPERTY(int spinnerSize READ spinnerSize CONSTANT)
    Q_PROPERTY(int iconSmall READ iconSmall CONSTANT)
    Q_PROPERTY(int iconMedium READ iconMedium CONSTANT)
    Q_PROPERTY(int iconLarge READ iconLarge CONSTANT)
    Q_PROPERTY(int iconXLarge READ iconXLarge CONSTANT)
    Q_PROPERTY(int iconXXLarge READ iconXXLarge CONSTANT)
    Q_PROPERTY(int fontFitMinimum READ fontFitMinimum CONSTANT)
    Q_PROPERTY(int fontMicro READ fontMicro CONSTANT)
    Q_PROPERTY(int fontTiny READ fontTiny CONSTANT)
    Q_PROPERTY(int fontCaption READ fontCaption CONSTANT)
    Q_PROPERTY(int fontSmall READ fontSmall CONSTANT)
    Q_PROPERTY(int fontBody READ fontBody CONSTANT)
    Q_PROPERTY(int fontBodyLarge READ fontBodyLarge CONSTANT)
    Q_PROPERTY(int fontSubtitle READ fontSubtitle CONSTANT)
    Q_PROPERTY(int fontTitleSmall READ fontTitleSmall CONSTANT)
    Q_PROPERTY(int fontTitle READ fontTitle CONSTANT)
    Q_PROPERTY(int fontHeadlineSmall READ fontHeadlineSmall CONSTANT)
    Q_PROPERTY(int fontHeadline READ fontHeadline CONSTANT)
    Q_PROPERTY(int fontHeadlineLarge READ fontHeadlineLarge CONSTANT)
    Q_PROPERTY(int fontDisplaySmall READ fontDisplaySmall CONSTANT)
    Q_PROPERTY(int fontDisplay READ fontDisplay CONSTANT)

public:
    using QObject::QObject;

    // Filled buttons, focused inputs, progress indicators, the waiting page.
    static QColor primary() { return QColor::fromRgba(0xFF0F766E); }
    static QColor onPrimary() { return QColor::fromRgba(0xFFFFFFFF); }
    // Secondary texts on the teal band (the shop context under the title).
    static QColor onPrimaryVariant() { return QColor::fromRgba(0xD9FFFFFF); }
    // A red that reads on the teal band: the shop context that still needs a choice.
    static QColor attentionOnPrimary() { return QColor::fromRgba(0xFFFF7A7A); }
    static QColor primaryDark() { return QColor::fromRgba(0xFF115E59); }
    static QColor primaryContainer() { return QColor::fromRgba(0xFFCCFBF1); }
    static QColor onPrimaryContainer() { return QColor::fromRgba(0xFF134E4A); }
    // The palest teal: the current order's header and member card, the tables offered for a move.
    static QColor primaryTint() { return QColor::fromRgba(0xFFF0FDFA); }
    // Red texts and dangerous actions.
    static QColor error() { return QColor::fromRgba(0xFFDC2626); }
    static QColor errorDark() { return QColor::fromRgba(0xFFB91C1C); }
    // The short red notes beside sheet titles.
    static QColor notice() { return QColor::fromRgba(0xFFEF4444); }
    // States that wait on the cashier or the kitchen: a line being made, an order checked out.
    static QColor warning() { return QColor::fromRgba(0xFFD97706); }
    // Money over what was expected (a drawer with more cash than it should hold).
    static QColor positive() { return QColor::fromRgba(0xFF16A34A); }
    static QColor surface() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor surfaceVariant() { return QColor::fromRgba(0xFFF1F5F4); }
    static QColor background() { return QColor::fromRgba(0xFFF6F8F8); }
    static QColor onSurface() { return QColor::fromRgba(0xFF1F2937); }
    static QColor onSurfaceVariant() { return QColor::fromRgba(0xFF6B7280); }
    static QColor outline() { return QColor::fromRgba(0xFF9CA3AF); }
    static QColor outlineVariant() { return QColor::fromRgba(0xFFE5E7EB); }
    static QColor disabledContainer() { return QColor::fromRgba(0x1F1F2937); }
    static QColor disabledContent() { return QColor::fromRgba(0x611F2937); }
    static QColor inverseSurface() { return QColor::fromRgba(0xFF2F3335); }
    static QColor onInverseSurface() { return QColor::fromRgba(0xFFF1F5F4); }
    static QColor scrim() { return QColor::fromRgba(0x66000000); }
    // The camera page: its black ground, the shade behind its bars and the texts over the picture.
    static QColor media() { return QColor::fromRgba(0xFF000000); }
    static QColor mediaScrim() { return QColor::fromRgba(0xB3000000); }
    static QColor onMedia() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor onMediaVariant() { return QColor::fromRgba(0xFFD1D5DB); }

    // The colour of a value by the tone its view-model gives it.
    Q_INVOKABLE static QColor toneColor(Tone::Value tone)
    {
        switch (tone) {
        case Tone::Error: return error();
        case Tone::Positive: return positive();
        case Tone::Warning: return warning();
        case Tone::Primary: return primary();
        case Tone::Muted: return onSurfaceVariant();
        case Tone::Plain: break;
        }
        return onSurface();
    }

    static int radiusSmall() { return 8; }
    static int radiusMedium() { return 12; }
    static int radiusLarge() { return 20; }
    static int radiusExtraLarge() { return 28; }
    static int controlHeight() { return 50; }

    // The spacing scale in logical pixels, smallest first: the gaps of rows and columns, margins
    // and paddings.
    static int spacingMicro() { return 2; }
    static int spacingTiny() { return 4; }
    static int spacingXSmall() { return 6; }
    static int spacingSmall() { return 8; }
    static int spacingCompact() { return 10; }
    static int spacingMedium() { return 12; }
    static int spacingRoomy() { return 14; }
    static int spacingLarge() { return 16; }
    static int spacingXLarge() { return 20; }
    static int spacingXXLarge() { return 24; }

    // The least side of a tapped control: its height, and a square button's width.
    static int tapSize() { return 40; }
    // Tiles, cells of a picker, rows that are tapped.
    static int tapSizeLarge() { return 44; }
    // The main buttons of dialogs and lists.
    static int mainButtonHeight() { return 48; }
    // A text field, and the buttons beside it and the tiles under it that match it.
    static int fieldHeight() { return 56; }
    // A spinner on its own: a page or a sheet waiting.
    static int spinnerSize() { return 56; }

    // Icon sizes, smallest first.
    static int iconSmall() { return 16; }
    static int iconMedium() { return 18; }
    static int iconLarge() { return 20; }
    static int iconXLarge() { return 22; }
    static int iconXXLarge() { return 24; }

    // The type scale in logical pixels, smallest first.
    // The least a text fitted to its width shrinks to.
    static int fontFitMinimum() { return 9; }
    // The smallest marks: badges and counters on cards.
    static int fontMicro() { return 10; }
    static int fontTiny() { return 11; }
    // Captions, tags and fine print.
    static int fontCaption() { return 12; }
    // Notes and secondary lines.
    static int fontSmall() { return 13; }
    // Body text and the red notes beside sheet titles.
    static int fontBody() { return 14; }
    static int fontBodyLarge() { return 15; }
    // Row titles and emphasised values.
    static int fontSubtitle() { return 16; }
    static int fontTitleSmall() { return 17; }
    // Sheet and dialog titles.
    static int fontTitle() { return 18; }
    static int fontHeadlineSmall() { return 20; }
    static int fontHeadline() { return 22; }
    // Large amounts and typed codes.
    static int fontHeadlineLarge() { return 24; }
    static int fontDisplaySmall() { return 26; }
    // The amount a sheet is about.
    static int fontDisplay() { return 28; }
};
