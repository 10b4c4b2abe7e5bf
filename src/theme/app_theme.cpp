/*
 * Builds the application's single look: colour helpers, fonts derived from the application font, a
 * style sheet assembled from templates and Style::buttonRules, and install(), which sets
 * everything on the QApplication. install() writes the two file-level globals. iconFontFamily
 * reads the icon family from them, so icon fonts made before install() use the fallback family
 * name. Call install() once, before widgets that read these values are built.
 */
#include "theme/app_theme.h"

#include "theme/button_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QPalette>
#include <QProxyStyle>

using namespace Qt::StringLiterals;

namespace {

// Set only on the last line of install(), so isInstalled() is true only after install() ran to the
// end.
bool g_installed = false;
// The family the bundled resource reports. It stays empty if the resource failed to load or
// reported no family.
QString g_iconFamily;

} // namespace

QColor AppTheme::withOpacity(QRgb rgba, qreal opacity) {
    QColor c = QColor::fromRgba(rgba);
    // The opacity is clamped first, so 1.5 acts as 1.0 and -0.2 as 0.0.
    c.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return c;
}

QString AppTheme::css(QRgb rgba) {
    return css(QColor::fromRgba(rgba));
}

QString AppTheme::css(const QColor& c) {
    // Alpha goes out as QColor::alpha(), an integer from 0 to 255 rather than a 0..1 fraction; an
    // opaque colour gives "rgba(r, g, b, 255)".
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFont AppTheme::font(qreal pixelSize, int weight) {
    QFont f = QApplication::font();
    // Rounded and floored at 1, so 0.4 or 0 gives a 1 px font instead of an invalid size.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont AppTheme::font(TextStyle style, int weight) {
    struct Step {
        int size;
        int weight;
    };
    // Each named style maps to a pixel size and a default weight, e.g. caption is 12 normal and
    // action is 17 bold.
    const Step step = [style]() -> Step {
        switch (style) {
        case TextStyle::micro:
            return {10, QFont::Normal};
        case TextStyle::caption:
            return {12, QFont::Normal};
        case TextStyle::footnote:
            return {13, QFont::Normal};
        case TextStyle::body:
            return {14, QFont::Normal};
        case TextStyle::callout:
            return {15, QFont::Normal};
        case TextStyle::bodyLarge:
            return {16, QFont::Normal};
        case TextStyle::action:
            return {17, QFont::Bold};
        case TextStyle::title:
            return {18, QFont::Bold};
        case TextStyle::headline:
            return {20, QFont::Bold};
        case TextStyle::headlineLarge:
            return {22, QFont::Bold};
        case TextStyle::titleLarge:
            return {24, QFont::Bold};
        case TextStyle::display:
            return {28, QFont::Bold};
        case TextStyle::displayLarge:
            return {32, QFont::Black};
        case TextStyle::hero:
            return {48, QFont::Black};
        }
        // Reached only for a value outside the enumerators; it gives body's step.
        return {14, QFont::Normal};
    }();
    // A negative weight (the default -1) keeps the style's own weight: font(TextStyle::title)
    // gives 18 bold, while font(TextStyle::title, QFont::Normal) gives 18 normal.
    return font(step.size, weight < 0 ? step.weight : weight);
}

// 32 px bold, whereas TextStyle::displayLarge gives 32 px Black.
QFont AppTheme::displayLarge() {
    return font(32, QFont::Bold);
}
QFont AppTheme::titleLarge() {
    return font(24, QFont::Bold);
}
QFont AppTheme::bodyLarge() {
    return font(16);
}
QFont AppTheme::bodyMedium() {
    return font(14);
}

QFont AppTheme::appBarTitle() {
    QFont f = font(20, QFont::Bold);
    // Absolute spacing adds 0.5 px between letters, independent of the font size.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

QString AppTheme::iconFontFamily() {
    // Until install() stores the registered family, the name is requested by "Material Icons".
    return g_iconFamily.isEmpty() ? u"Material Icons"_s : g_iconFamily;
}

QString AppTheme::emojiFontFamily() {
    return u"Noto Color Emoji"_s;
}

QFont AppTheme::iconFont(qreal pixelSize) {
    QFont f(iconFontFamily());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // No font merging, so a codepoint the icon font lacks is not drawn with a glyph from another
    // family.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QFont AppTheme::emojiFont(qreal pixelSize) {
    QFont f(emojiFontFamily());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    return f;
}

namespace {

// Fusion, with the text fields' leading and trailing icons at the size they are drawn for.
class AppStyle : public QProxyStyle {
public:
    // The "Fusion" key makes QProxyStyle create and wrap that base style.
    AppStyle()
        : QProxyStyle(u"Fusion"_s) {}

    // Only the line-edit icon size (22) and its margin (8) change; every other metric comes from
    // Fusion.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_LineEditIconSize) return 22;
        if (metric == PM_LineEditIconMargin) return 8;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

// Rules are appended in order. The variant rules use property selectors, which are more specific
// than the plain QPushButton default, so they take precedence over it.
QString AppTheme::styleSheet() {
    const QString primaryCss = css(primary);
    QString s;
    s += u"QWidget#page, QMainWindow, QDialog { background: %1; }\n"_s.arg(css(background));
    // Raised buttons: the default look of every QPushButton; the others by their "variant" property, with
    // the rules Style::button gives a single button.
    s += Style::buttonRules(u"QPushButton"_s, ButtonVariant::primary);
    // A button whose "variant" property holds one of these names gets that look from the sheet,
    // without calling Style::button.
    for (const ButtonVariant variant :
         {ButtonVariant::text, ButtonVariant::danger, ButtonVariant::outlined, ButtonVariant::secondary})
        s += Style::buttonRules(u"QPushButton[variant=\"%1\"]"_s.arg(Style::variantName(variant)), variant);
    // "compact" is not a variantName value: it gives primary colours with compact radius, padding
    // and font.
    s += Style::buttonRules(u"QPushButton[variant=\"compact\"]"_s, ButtonVariant::primary,
                            {.size = ButtonSize::compact});
    // Text fields: filled white with a soft grey edge, so they show on white sheets too; a 2 px primary
    // line when focused. On the white panels of sheets and dialogs they take the page colour as well.
    s += uR"(QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDateEdit, QTimeEdit {
  background: white; color: %1; border: 2px solid %5; border-radius: 20px; padding: 14px 18px;
  selection-background-color: %2;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus {
  border: 2px solid %2;
}
QLineEdit[error="true"], QPlainTextEdit[error="true"] { border: 2px solid %3; }
QComboBox::drop-down { border: none; width: 28px; }
QWidget#modalPanel QLineEdit, QWidget#modalPanel QPlainTextEdit, QWidget#modalPanel QTextEdit,
QWidget#modalPanel QComboBox, QWidget#modalPanel QSpinBox { background: %4; }
)"_s.arg(css(textDark), primaryCss, css(errorRed), css(background), css(fieldOutline));
    // Tool buttons are flat and get a 10 % primary tint on hover; the selected tab gets a 3 px
    // primary underline.
    s += uR"(QToolButton { border: none; background: transparent; border-radius: 16px; padding: 4px; }
QToolButton:hover { background: %1; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QTabBar::tab { background: transparent; color: %2; padding: 10px 16px; border: none;
  border-bottom: 3px solid transparent; font-size: 14px; }
QTabBar::tab:selected { color: %3; border-bottom: 3px solid %3; font-weight: 700; }
QCheckBox, QRadioButton { color: %4; spacing: 8px; }
QToolTip { color: white; background: %5; border: none; padding: 6px; }
)"_s.arg(css(withOpacity(primary, 0.10)), css(textGrey), primaryCss, css(textDark), css(infoDark));
    // Thin rounded scroll bars without arrows, darker while dragged.
    s += uR"(QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: %1; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; margin: 0 2px; }
QScrollBar::handle:horizontal { min-width: 32px; margin: 2px 0; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)"_s.arg(css(withOpacity(textGrey, 0.35)), css(withOpacity(textGrey, 0.6)));
    return s;
}

void AppTheme::install(QApplication& app) {
    // The icon font ships inside the binary; the emoji font is the system one.
    // The system has the same family as WOFF2 files, which Qt takes over ours (decompressing them at every
    // start) when ours is registered before the system fonts are read: read them first.
    (void)QFontDatabase::families();
    // Registers the font from the embedded resource; a negative id means it could not be loaded.
    const int id = QFontDatabase::addApplicationFont(u":/fonts/MaterialIcons-Regular.ttf"_s);
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Only the first family name is kept; an empty list leaves the fallback in use.
        if (!families.isEmpty()) g_iconFamily = families.first();
    } else {
        qWarning("AppTheme: icon font resource missing");
    }

    // Changes the default QLocale, so later default-constructed locales format dates and numbers
    // the Italian way.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    // Fusion draws style sheets the same on every desktop.
    app.setStyle(new AppStyle);

    // The palette starts from the current one, so roles not set below keep their values.
    QPalette p = app.palette();
    p.setColor(QPalette::Window, color(background));
    p.setColor(QPalette::WindowText, color(textDark));
    p.setColor(QPalette::Base, color(surface));
    p.setColor(QPalette::AlternateBase, color(background));
    p.setColor(QPalette::Text, color(textDark));
    p.setColor(QPalette::Button, color(surface));
    p.setColor(QPalette::ButtonText, color(textDark));
    p.setColor(QPalette::Highlight, color(primary));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, color(textGrey));
    p.setColor(QPalette::Link, color(primary));
    p.setColor(QPalette::ToolTipBase, color(infoDark));
    p.setColor(QPalette::ToolTipText, Qt::white);
    app.setPalette(p);
    // The sheet is set after the palette; its rules take precedence over the palette for the
    // widgets they match.
    app.setStyleSheet(styleSheet());
    g_installed = true;
}

bool AppTheme::isInstalled() {
    return g_installed;
}
