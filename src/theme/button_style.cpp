/*
 * Turns a ButtonVariant and an optional ButtonLook into Qt style-sheet text for a selector, and
 * applies it to single buttons. buttonRules chooses the rules per variant. The filled looks
 * (primary, danger, pill) share filled(), and sizes come from metricsFor. Style::button picks the
 * selector from the widget type and measures the height for the fully round looks. It then sets
 * the "variant" property and the widget's own sheet. AppTheme::styleSheet calls buttonRules with
 * property selectors, so the same text serves the application sheet.
 */
#include "theme/button_style.h"

#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The corner radius in pixels, plus padding and font declarations kept as ready style-sheet text.
struct Metrics {
    int radius;
    QString padding;
    QString font;
};

// Every size other than compact gets the regular metrics: radius 16, padding 16px 32px, 16 px
// font.
Metrics metricsFor(ButtonSize size) {
    if (size == ButtonSize::compact)
        return {12, u"8px 16px"_s, u"font-size: 14px; font-weight: 700; letter-spacing: 0px;"_s};
    return {16, u"16px 32px"_s, u"font-size: 16px; font-weight: 700; letter-spacing: 1px;"_s};
}

// A default-constructed QColor, the ButtonLook default, is invalid and falls back to the variant's
// theme colour.
QColor or_(const QColor& colour, QRgb fallback) {
    return colour.isValid() ? colour : AppTheme::color(fallback);
}

// Emits five rules for `s`: normal, hover, pressed, focus and disabled. An invalid gradientTo
// gives solid fills throughout.
QString filled(const QString& s, const QColor& colour, int radius, const Metrics& m,
               const QColor& gradientTo) {
    // A solid colour, or a horizontal gradient from left to right when the right colour is valid.
    const auto fill = [](const QColor& left, const QColor& right) {
        if (!right.isValid()) return AppTheme::css(left);
        return u"qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)"_s.arg(AppTheme::css(left),
                                                                                      AppTheme::css(right));
    };
    const bool gradient = gradientTo.isValid();
    // With a gradient, hover keeps the left end and darkens the right end by a factor of 1.1. A
    // solid fill is lightened by a factor of 1.08 instead.
    const QString hover = gradient ? fill(colour, gradientTo.darker(110)) : fill(colour.lighter(108), {});
    // Pressed darkens both ends by a factor of 1.15; a solid fill stays solid because the right
    // colour is invalid.
    const QString pressed = fill(colour.darker(115), gradient ? gradientTo.darker(115) : QColor());
    // The first arg fills %1 and %2 and the next fills %3. The multi-argument arg fills %4 to %9:
    // padding, font, hover, pressed, the focus border darkened by 1.5, and the disabled fill at 45
    // % opacity. The last fills %10 with white at 85 %.
    return u"%1 { background: %2; color: white; border: none; border-radius: %3px; padding: %4; %5 }\n"
           "%1:hover { background: %6; }\n"
           "%1:pressed { background: %7; }\n"
           "%1:focus { border: 2px solid %8; }\n"
           "%1:disabled { background: %9; color: %10; }\n"_s.arg(s, fill(colour, gradientTo))
               .arg(radius)
               .arg(m.padding, m.font, hover, pressed, AppTheme::css(colour.darker(150)),
                    AppTheme::css(AppTheme::withOpacity(colour.rgba(), 0.45)))
               .arg(AppTheme::css(AppTheme::withOpacity(Palette::white, 0.85)));
}

} // namespace

namespace Style {

// These names are the values matched by the property selectors in AppTheme::styleSheet.
QString variantName(ButtonVariant variant) {
    switch (variant) {
    case ButtonVariant::primary:
        return u"primary"_s;
    case ButtonVariant::secondary:
        return u"secondary"_s;
    case ButtonVariant::outlined:
        return u"outlined"_s;
    case ButtonVariant::text:
        return u"text"_s;
    case ButtonVariant::danger:
        return u"danger"_s;
    case ButtonVariant::pill:
        return u"pill"_s;
    case ButtonVariant::round:
        return u"round"_s;
    case ButtonVariant::field:
        return u"field"_s;
    case ButtonVariant::link:
        return u"link"_s;
    }
    return {};
}

QString buttonRules(const QString& s, ButtonVariant variant, const ButtonLook& look, int height) {
    const Metrics m = metricsFor(look.size);
    // For example, a height of 48 gives a 24 px radius. A height of 0 gives 1, which only pill and
    // round use, so a pill styled before it has a height gets nearly square corners.
    const int full = qMax(1, height / 2); // Qt ignores radii above half the height
    switch (variant) {
    case ButtonVariant::primary:
        // Primary and danger share the filled rules and differ only in their fallback colour;
        // neither takes a gradient.
        return filled(s, or_(look.colour, AppTheme::primary), m.radius, m, {});
    case ButtonVariant::danger:
        return filled(s, or_(look.colour, AppTheme::dangerRed), m.radius, m, {});
    case ButtonVariant::pill:
        // Pill alone combines the fully round radius with look.gradientTo.
        return filled(s, or_(look.colour, AppTheme::primary), full, m, look.gradientTo);
    case ButtonVariant::round: {
        const QColor c = or_(look.colour, AppTheme::primary);
        // Round sets no text colour, padding or disabled rule, since it only frames an icon.
        return u"%1 { background: %2; border: none; border-radius: %3px; padding: 0px; }\n"
               "%1:hover { background: %4; }\n%1:pressed { background: %5; }\n"
               "%1:focus { border: 2px solid %6; }\n"_s.arg(s, AppTheme::css(c))
                   .arg(full)
                   .arg(AppTheme::css(c.lighter(108)), AppTheme::css(c.darker(115)),
                        AppTheme::css(c.darker(150)));
    }
    case ButtonVariant::secondary: {
        // The border is always the divider colour; look.colour tints only the text, hover fill and
        // focus border.
        const QColor c = or_(look.colour, AppTheme::textDark);
        return u"%1 { background: white; color: %2; border: 1px solid %3; border-radius: %4px; padding: %5; "
               u"%6 }\n"
               "%1:hover { background: %7; }\n%1:focus { border: 2px solid %8; }\n"
               "%1:disabled { color: %9; }\n"_s.arg(s, AppTheme::css(c), AppTheme::css(AppTheme::divider))
                   .arg(m.radius)
                   .arg(m.padding, m.font, AppTheme::css(AppTheme::withOpacity(c.rgba(), 0.06)),
                        AppTheme::css(AppTheme::withOpacity(c.rgba(), 0.5)),
                        AppTheme::css(AppTheme::textGrey));
    }
    case ButtonVariant::outlined: {
        const QColor c = or_(look.colour, AppTheme::primary);
        // The colour appears three times through %2: text, border and focus border.
        return u"%1 { background: transparent; color: %2; border: 1.5px solid %2; border-radius: %3px;"
               " padding: %4; %5 }\n%1:hover { background: %6; }\n%1:focus { border: 2px solid %2; }\n"
               "%1:disabled { color: %7; border-color: %8; }\n"_s.arg(s, AppTheme::css(c))
                   .arg(m.radius)
                   .arg(m.padding, m.font, AppTheme::css(AppTheme::withOpacity(c.rgba(), 0.06)),
                        AppTheme::css(AppTheme::textGrey), AppTheme::css(AppTheme::divider));
    }
    case ButtonVariant::text: {
        const QColor c = or_(look.colour, AppTheme::primary);
        // Text buttons ignore look.size: the padding and font are fixed and the radius is always
        // the compact one.
        return u"%1 { background: transparent; color: %2; border: none; border-radius: %3px; padding: 8px "
               u"12px;"
               " font-size: 14px; font-weight: 700; letter-spacing: 0px; }\n"
               "%1:hover { background: %4; }\n%1:focus { border: 1px solid %5; }\n"
               "%1:disabled { background: transparent; color: %6; }\n"_s.arg(s, AppTheme::css(c))
                   .arg(metricsFor(ButtonSize::compact).radius)
                   .arg(AppTheme::css(AppTheme::withOpacity(c.rgba(), 0.08)),
                        AppTheme::css(AppTheme::withOpacity(c.rgba(), 0.5)),
                        AppTheme::css(AppTheme::textGrey));
    }
    case ButtonVariant::field: {
        const QColor c = or_(look.colour, AppTheme::textDark);
        // Field has no hover, pressed or disabled rules; it only changes its border on focus.
        return u"%1 { text-align: left; background: white; color: %2; border: 1px solid %3; border-radius: "
               u"%4px;"
               " padding: 8px 14px; font-size: 15px; font-weight: 400; letter-spacing: 0px; }\n"
               "%1:focus { border: 2px solid %5; }\n"_s
                   .arg(s, AppTheme::css(c), AppTheme::css(AppTheme::divider))
                   .arg(metricsFor(ButtonSize::compact).radius)
                   .arg(AppTheme::css(AppTheme::primary));
    }
    case ButtonVariant::link:
        // min-height 0 lets the link shrink to its content's height.
        return u"%1 { background: transparent; border: none; padding: 4px 6px; min-height: 0px; }\n"
               "%1:focus { border: 1px dotted %2; border-radius: 6px; }\n"_s.arg(
                   s, AppTheme::css(AppTheme::withOpacity(Palette::black, 0.35)));
    }
    // Reached only for a value outside the enumerators; it gives no rules.
    return {};
}

void button(QAbstractButton* button, ButtonVariant variant, const ButtonLook& look) {
    // The sheet goes on the button itself, so a type selector is enough to reach it.
    const QString selector = qobject_cast<QToolButton*>(button) ? u"QToolButton"_s : u"QPushButton"_s;
    // Only the fully round looks need the height (and a button may not know its size hint yet).
    int height = 0;
    if (variant == ButtonVariant::pill || variant == ButtonVariant::round) {
        height = button->minimumHeight();
        // A minimum height of 0 means none was set, so the size hint is used.
        if (height <= 0) height = button->sizeHint().height();
    }
    button->setProperty("variant", variantName(variant));
    button->setStyleSheet(buttonRules(selector, variant, look, height));
    // The pointing-hand cursor replaces only the default arrow, so a cursor set earlier survives;
    // links keep theirs.
    if (variant != ButtonVariant::link && button->cursor().shape() == Qt::ArrowCursor)
        button->setCursor(Qt::PointingHandCursor);
}

} // namespace Style
