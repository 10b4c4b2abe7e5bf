#include "theme/surface_style.h"

#include "theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A selector that matches this widget only: unnamed widgets would otherwise share the rule with any
// descendant that matches it.
QString selectorFor(QWidget* widget) {
    static quint64 next = 0;
    QVariant id = widget->property("surfaceId");
    if (!id.isValid()) {
        id = QString::number(++next);
        widget->setProperty("surfaceId", id);
    }
    return u"*[surfaceId=\"%1\"]"_s.arg(id.toString());
}

} // namespace

namespace Style {

void surface(QWidget* widget, const Surface& surface) {
    QString rules;
    rules += u"background: %1;"_s.arg(surface.background.isValid() ? AppTheme::css(surface.background)
                                                                   : u"transparent"_s);
    if (surface.radius > 0) {
        if (surface.roundTopOnly)
            rules += u" border-top-left-radius: %1px; border-top-right-radius: %1px;"_s.arg(surface.radius);
        else
            rules += u" border-radius: %1px;"_s.arg(surface.radius);
    }
    if (surface.border.isValid())
        rules += u" %1: 1px solid %2;"_s.arg(surface.borderOnTopOnly ? u"border-top"_s : u"border"_s,
                                             AppTheme::css(surface.border));
    else
        rules += u" border: none;"_s;
    if (surface.text.isValid()) rules += u" color: %1;"_s.arg(AppTheme::css(surface.text));
    if (!surface.padding.isNull())
        rules += u" padding: %1px %2px %3px %4px;"_s.arg(surface.padding.top())
                     .arg(surface.padding.right())
                     .arg(surface.padding.bottom())
                     .arg(surface.padding.left());
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(u"%1 { %2 }"_s.arg(selectorFor(widget), rules));
}

void textColour(QWidget* label, const QColor& colour) {
    // Before its first polish a widget's palette is what the style sheet style keeps for it (and gives back
    // at every later polish): the cheap way. Once polished, a later polish (a reparenting, a style sheet on
    // an ancestor) would give back the palette it had then: only its own style sheet holds.
    // Labels only: the application's style sheet gives other widgets (fields, tick boxes) a colour of its
    // own, which would win over a palette.
    if (qobject_cast<QLabel*>(label) && !label->testAttribute(Qt::WA_WState_Polished) &&
        label->styleSheet().isEmpty()) {
        QPalette palette = label->palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, colour);
        label->setPalette(palette);
        return;
    }
    label->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(colour)));
}

QWidget* dividerLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    surface(line, {.background = AppTheme::color(AppTheme::divider)});
    return line;
}

void fieldsOnWhite(QWidget* container) {
    container->setStyleSheet(
        u"QLineEdit, QComboBox { background: %1; }"_s.arg(AppTheme::css(AppTheme::background)));
}

void scrollBackground(QScrollArea* scroll, const QColor& colour) {
    scroll->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }"_s.arg(AppTheme::css(colour)));
}

void bulletPasswords(QLineEdit* field) {
    field->setStyleSheet(u"lineedit-password-character: 8226;"_s);
}

void indentComboText(QWidget* combo, int indent) {
    combo->setStyleSheet(u"QComboBox { padding-left: %1px; }"_s.arg(indent));
}

void roundedField(QPlainTextEdit* field, const QColor& background, int radius, int paddingY, int paddingX) {
    field->setStyleSheet(u"QPlainTextEdit { background: %1; border-radius: %2px; padding: %3px %4px; }"_s
                             .arg(AppTheme::css(background))
                             .arg(radius)
                             .arg(paddingY)
                             .arg(paddingX));
}

} // namespace Style
