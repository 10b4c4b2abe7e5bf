/*
 * Builds the page column and PageBar: a fixed 60-px row with the back arrow, a title label
 * stretching in the middle, and trailing spacing as wide as the arrow so the title stays centred.
 * The full title lives in m_fullTitle; fitTitle elides it to the label's width after each resize
 * and setTitle, and the full text becomes the tooltip only when cut. The arrow stays hidden until
 * setBackAction gets a non-empty function. The first addAction removes the mirroring spacing.
 */
#include "widgets/page_bar.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/desktop_input.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The two ends of the dark look's left-to-right gradient.
constexpr QRgb darkStart = 0xFF0F2027;
constexpr QRgb darkEnd = 0xFF203A43;
} // namespace

QVBoxLayout* pageColumn(QWidget* page) {
    // Without this attribute a plain QWidget does not paint a style-sheet background.
    page->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector limits the background to the page itself instead of cascading to
    // every child widget.
    page->setStyleSheet(
        u"QWidget#%1 { background: %2; }"_s.arg(page->objectName(), AppTheme::css(AppTheme::background)));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

PageBar::PageBar(const QString& title, Look look, QWidget* parent)
    : QWidget(parent) {
    const bool dark = look == Look::dark;
    const QColor ink = dark ? QColor(Qt::white) : AppTheme::color(AppTheme::textDark);
    setObjectName(u"pageBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        dark
            ? u"PageBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }"_s.arg(
                  AppTheme::css(darkStart), AppTheme::css(darkEnd))
            : u"PageBar { background: white; border-bottom: 1px solid %1; }"_s.arg(
                  AppTheme::css(AppTheme::divider)));
    setFixedHeight(60);
    auto* row = m_row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    m_back = new QToolButton(this);
    m_back->setObjectName(u"backButton"_s);
    desktop_input::markBackArrow(m_back);
    m_back->setToolTip(u"Indietro"_s);
    m_back->setAccessibleName(u"Indietro"_s);
    m_back->setAutoRaise(true);
    m_back->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_back, ink, 24));
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    // Hidden or not, the arrow keeps its room, and the same room on the right keeps the title centred.
    QSizePolicy keepRoom = m_back->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keepRoom);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_onBack) m_onBack();
    });
    row->addWidget(m_back);

    m_fullTitle = title;
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"pageTitleLabel"_s);
    m_title->setAccessibleName(title);
    // An ignored horizontal policy lets the label shrink below its text's width, so a long title
    // is elided by fitTitle rather than widening the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setFont(AppTheme::appBarTitle());
    m_title->setStyleSheet(u"color: %1;"_s.arg(ink.name()));
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_title, 1);
    // Matches the arrow's width; addAction removes this last item.
    row->addSpacing(m_back->sizeHint().width());
}

PageBar::PageBar(const QString& title, std::function<void()> onBack, QWidget* parent)
    : PageBar(title, Look::light, parent) {
    setBackAction(std::move(onBack));
}

void PageBar::setTitle(const QString& title) {
    // Compared before overwriting so titleChanged fires only on a real change, while the label is
    // refitted every time.
    const bool changed = title != m_fullTitle;
    m_fullTitle = title;
    m_title->setAccessibleName(title);
    fitTitle();
    if (changed) Q_EMIT titleChanged(title);
}

void PageBar::setTint(const QColor& background) {
    // Replaces the whole style sheet, so the light border or dark gradient goes too.
    setStyleSheet(u"PageBar { background: %1; }"_s.arg(AppTheme::css(background)));
    m_title->setStyleSheet(u"color: white;"_s);
    m_back->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_back, QColor(Qt::white), 24));
}

void PageBar::setBackAction(std::function<void()> onBack) {
    m_onBack = std::move(onBack);
    m_back->setVisible(bool(m_onBack));
}

void PageBar::addAction(QWidget* action) {
    // The room that mirrored the back arrow gives way to the actions.
    if (!m_hasActions) delete m_row->takeAt(m_row->count() - 1);
    m_hasActions = true;
    action->setParent(this);
    m_row->addWidget(action);
}

void PageBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTitle();
}

void PageBar::fitTitle() {
    const QString shown = m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, m_title->width());
    m_title->setText(shown);
    // An empty tooltip when the title fits, so none shows.
    m_title->setToolTip(shown == m_fullTitle ? QString() : m_fullTitle);
}
