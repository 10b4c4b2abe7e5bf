/*
 * Builds tinted notices from a NoticeLook: three functions make looks, and the constructor lays
 * out a row whose stretching middle column holds the text. The setters add optional parts around
 * it: the icon at the row's front, the title above the text, and the action and any trailing
 * control appended at the row's end in the order they are called. The look is kept so that parts
 * added later take its colours.
 */
#include "widgets/notice.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/palette.h"
#include "theme/surface_style.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Fill and frame are opacities of the accent (by default 8% and 20%); the text is dark whatever
// the accent is.
NoticeLook Notice::tinted(QRgb accent, qreal fill, qreal frame) {
    return {.background = AppTheme::withOpacity(accent, fill),
            .border = AppTheme::withOpacity(accent, frame),
            .icon = AppTheme::color(accent),
            .text = AppTheme::color(AppTheme::textDark)};
}

// The border is left unset, so this notice has no frame; the corners and margins are smaller than
// the defaults (16, and 16/14).
NoticeLook Notice::warning() {
    return {.background = AppTheme::color(Palette::orange50),
            .icon = AppTheme::color(Palette::orange500),
            .text = AppTheme::color(Palette::cocoa),
            .radius = 10,
            .margins = {12, 10, 12, 10}};
}

NoticeLook Notice::tip() {
    return {.background = AppTheme::color(Palette::amber50),
            .border = AppTheme::color(Palette::amber200),
            .icon = AppTheme::color(Palette::amber700),
            .text = AppTheme::color(Palette::brown500),
            .radius = 12,
            .margins = {12, 12, 12, 12}};
}

Notice::Notice(const QString& text, const NoticeLook& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look) {
    setObjectName(u"notice"_s);
    Style::surface(this, {.background = look.background, .radius = look.radius, .border = look.border});
    // Spacing of 12 between icon, texts and trailing parts; the text column takes stretch 1, so
    // the parts at the ends keep their own width.
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(look.margins);
    m_row->setSpacing(12);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(4);
    m_text = wrappedLabel(text, AppTheme::font(look.textStyle, look.textWeight), look.text, this);
    m_text->setObjectName(u"noticeLabel"_s);
    m_texts->addWidget(m_text);
    m_row->addLayout(m_texts, 1);
}

// Each call inserts a further icon at the row's front; aligned to the top so it stays by the first
// line when the text wraps.
void Notice::setIcon(char32_t icon, int size) {
    auto* mark = new UniversalIcon(IconData::material(icon), m_look.icon, size, this);
    mark->setObjectName(u"noticeIcon"_s);
    m_row->insertWidget(0, mark, 0, Qt::AlignTop);
}

void Notice::setTitle(const QString& title) {
    // The title label is made on the first call only, above the text; later calls only change its
    // text.
    if (!m_title) {
        m_title =
            wrappedLabel(QString(), AppTheme::font(TextStyle::bodyLarge, QFont::Bold), m_look.text, this);
        m_title->setObjectName(u"noticeTitleLabel"_s);
        m_texts->insertWidget(0, m_title);
    }
    m_title->setText(title);
}

QPushButton* Notice::setAction(const QString& text) {
    // One button per notice: later calls rename it and return the same button, so connecting again
    // adds another connection to it.
    if (!m_action) {
        m_action = new QPushButton(this);
        Style::button(m_action, ButtonVariant::text, {.size = ButtonSize::compact});
        m_row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    m_action->setText(text);
    return m_action;
}

// The notice becomes the control's parent; each call appends it after whatever already ends the
// row.
void Notice::setTrailing(QWidget* trailing) {
    trailing->setParent(this);
    m_row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void Notice::setText(const QString& text) {
    m_text->setText(text);
}

QString Notice::text() const {
    return m_text->text();
}
