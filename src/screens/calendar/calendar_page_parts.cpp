/*
 * Builds three small widgets shared by the calendar pages: a white bar with a back button and a
 * title, a white strip with an info icon beside wrapped grey text, and a centred wrapped label.
 * Each function creates a new widget under the given parent and returns it for the caller to place
 * in its own layout. Colours and fonts come from AppTheme.
 */
#include "screens/calendar/calendar_page_parts.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace calendarview {

QWidget* pageBar(const QString& title, QWidget* parent, std::function<void()> onBack) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(u"calendarPageBar"_s);
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground, and the
    // object-name selector keeps the white on the bar instead of cascading to the button and the
    // label.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"QWidget#calendarPageBar { background: white; }"_s);
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 20, 0);
    row->setSpacing(8);
    auto* back = new QToolButton(bar);
    back->setObjectName(u"backButton"_s);
    back->setToolTip(u"Indietro"_s);
    back->setAccessibleName(u"Indietro"_s);
    back->setAutoRaise(true);
    back->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_back, AppTheme::color(AppTheme::textDark), 24));
    back->setIconSize(QSize(24, 24));
    back->setCursor(Qt::PointingHandCursor);
    // The lambda's context is the bar, so the connection goes away with it; an empty onBack makes
    // the click do nothing.
    QObject::connect(back, &QToolButton::clicked, bar, [onBack] {
        if (onBack) onBack();
    });
    row->addWidget(back);
    auto* label = new QLabel(title, bar);
    label->setObjectName(u"pageTitleLabel"_s);
    label->setFont(AppTheme::appBarTitle());
    label->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(AppTheme::textDark)));
    // Stretch 1 gives the title all the width left over, so the arrow keeps its own size at the
    // left.
    row->addWidget(label, 1);
    return bar;
}

QWidget* infoStrip(const QString& text, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(u"infoStrip"_s);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(u"QWidget#infoStrip { background: white; }"_s);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // AlignTop keeps the icon beside the first line when a long text wraps onto several lines.
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::info_outline),
                                     AppTheme::color(AppTheme::primary), 22, strip),
                   0, Qt::AlignTop);
    auto* label = new QLabel(text, strip);
    label->setObjectName(u"infoStripText"_s);
    label->setWordWrap(true);
    label->setFont(AppTheme::font(13));
    label->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(AppTheme::textGrey)));
    row->addWidget(label, 1);
    return strip;
}

QWidget* centredText(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    label->setFont(AppTheme::bodyLarge());
    label->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(color)));
    return label;
}

} // namespace calendarview
