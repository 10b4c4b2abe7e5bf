#pragma once

// The named text sizes of the application, smallest first. AppTheme::font(style) gives the font in the
// style's usual weight; pass a weight to change only that:
//
//   themedLabel(title, AppTheme::font(TextStyle::title), AppTheme::textDark);          // 18, bold
//   label->setFont(AppTheme::font(TextStyle::footnote, QFont::DemiBold));               // 13, semi-bold
//
// Sizes are device-independent pixels; screens use these names, never a number.

enum class TextStyle {
    micro,         // 10: times inside chat bubbles
    caption,       // 12: footers, legends, badges, small counters
    footnote,      // 13: info strips, hints, the grey line under a title
    body,          // 14: ordinary text, list subtitles, compact buttons
    callout,       // 15: introductions, links, wizard buttons
    bodyLarge,     // 16: reading text, card titles (in bold)
    action,        // 17: the one big action of a page (bold)
    title,         // 18: section and card headings (bold)
    headline,      // 20: dialog and sheet titles (bold)
    headlineLarge, // 22: big sheet titles (bold)
    titleLarge,    // 24: page headings (bold)
    display,       // 28: welcome headings and initials (bold)
    displayLarge,  // 32: the product name (black)
    hero,          // 48: the product name on the splash (black)
};
