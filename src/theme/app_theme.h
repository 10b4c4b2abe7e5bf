#pragma once

// The one light theme of the application: the colour roles (the colours themselves are in palette.h), the
// named text styles (text_style.h), the Qt palette and the application style sheet. Button looks come from
// button_style.h, panel fills from surface_style.h. Screens take all of these from here, never as literal
// hex values, pixel sizes or style sheets of their own.

#include "theme/palette.h"
#include "theme/text_style.h"

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

class AppTheme {
public:
    AppTheme() = delete;

    // Scheme colours.
    static constexpr QRgb primary = 0xFF4A90E2;    // mid blue, also the seed colour
    static constexpr QRgb secondary = 0xFFFF5A5F;  // coral
    static constexpr QRgb tertiary = 0xFFFDEB93;   // pale yellow
    static constexpr QRgb background = 0xFFF4F7FB; // page background
    static constexpr QRgb surface = 0xFFFFFFFF;

    // Text colours.
    static constexpr QRgb textDark = 0xFF2C3E50;
    static constexpr QRgb textGrey = 0xFF7F8C8D;

    // Feedback colours (snackbars, destructive buttons).
    static constexpr QRgb errorRed = 0xFFD50000; // red accent 700
    static constexpr QRgb successGreen = Palette::green600;
    static constexpr QRgb warningOrange = 0xFFFB8C00;
    static constexpr QRgb infoDark = 0xFF323232;       // plain snackbar
    static constexpr QRgb dangerRed = Palette::red600; // confirm buttons of destructive actions
    static constexpr QRgb divider = 0xFFE3E8EF;
    static constexpr QRgb fieldOutline = 0xFFD3DAE3; // edge of a text field at rest

    // Loading badge and failure card.
    static constexpr QRgb loadingBlue = Palette::lightBlue700;
    static constexpr QRgb loadingAmber = 0xFFFFCA28;
    static constexpr QRgb errorCardBorder = 0xFFFED7AA;
    static constexpr QRgb errorCardCircle = 0xFFFFF7ED;
    static constexpr QRgb errorCardCircleBorder = 0xFFFDBA74;
    static constexpr QRgb errorCardIcon = 0xFFEA580C;
    static constexpr QRgb errorCardTitle = Palette::slate800;
    static constexpr QRgb errorCardMessage = 0xFF757575;
    static constexpr QRgb errorCardButton = Palette::petrol;

    static QColor color(QRgb rgba) { return QColor::fromRgba(rgba); }
    // A theme colour with another alpha (0..1), e.g. withOpacity(primary, 0.5).
    static QColor withOpacity(QRgb rgba, qreal opacity);
    // "#AARRGGBB"-free CSS form for style sheets: "rgba(r, g, b, a)".
    static QString css(QRgb rgba);
    static QString css(const QColor& color);

    // Text styles (the platform's default family; only size and weight change). Sizes are in
    // device-independent pixels so that text keeps its designed size whatever the system DPI.
    static QFont displayLarge(); // bold
    static QFont titleLarge();   // 24 bold
    static QFont appBarTitle();  // 20 bold, letter spacing 0.5
    static QFont bodyLarge();    // 16
    static QFont bodyMedium();   // 14
    static QFont font(qreal pixelSize, int weight = QFont::Normal);
    // A named text style in its usual weight, or in `weight` when one is given.
    static QFont font(TextStyle style, int weight = -1);

    // Family name of the bundled icon font and of the colour emoji font.
    static QString iconFontFamily();
    static QString emojiFontFamily();
    static QFont iconFont(qreal pixelSize);
    static QFont emojiFont(qreal pixelSize);

    // The application style sheet (buttons, text fields, cards, tabs, scroll areas…).
    static QString styleSheet();

    // Registers the icon font, sets the Italian locale, the palette and the style sheet.
    // Call once, right after the QApplication is made.
    static void install(QApplication& app);
    // Whether install() ran (widgets built before it fall back to plain fonts).
    static bool isInstalled();
};
