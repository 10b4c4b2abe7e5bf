#pragma once

// The looks a button can take, applied by one call: screens never write a button style sheet.
//
//   Style::button(save, ButtonVariant::primary);                                  // the page's main action
//   Style::button(login, ButtonVariant::primary, {.colour = Palette::blue800});   // in another colour
//   Style::button(back, ButtonVariant::secondary, {.size = ButtonSize::compact});
//   Style::button(login, ButtonVariant::pill, {.colour = a, .gradientTo = b});    // set the height first
//
// Every variant has its hover, pressed, focus and disabled states (a filled button that is busy or not yet
// allowed keeps its colour, paler); radii come in two sizes only (regular 16, compact 12) plus the fully
// round pill and round variants. The button's "variant" property names the look.

#include <QColor>
#include <QString>

class QAbstractButton;

enum class ButtonVariant {
    primary,   // filled with the colour (primary), white text
    secondary, // white, thin grey border, text in the colour (textDark): the quieter action beside a primary
    outlined,  // transparent, border and text in the colour (primary)
    text,      // transparent, text only, in the colour (primary): dialog actions
    danger,    // filled red: destructive confirmations
    pill,      // filled and fully rounded, optionally a left-to-right gradient
    round,     // a filled circle around an icon (the chat's send button)
    field,     // drawn like a text field, text on the left: a button that opens a picker
    link,      // no frame at all, only its content: inline text links
};

enum class ButtonSize { regular, compact };

struct ButtonLook {
    QColor colour;     // none: the variant's own
    QColor gradientTo; // pill: the colour at the right end
    ButtonSize size = ButtonSize::regular;
};

namespace Style {

void button(QAbstractButton* button, ButtonVariant variant, const ButtonLook& look = {});

// The rules of a look for `selector`, for the application style sheet's property variants.
QString buttonRules(const QString& selector, ButtonVariant variant, const ButtonLook& look = {},
                    int height = 0);
QString variantName(ButtonVariant variant);

} // namespace Style
