/*
 * A header with a gradient background whose height moves between an expanded and a collapsed value
 * as an attached scroll area scrolls. Each scroll offset becomes a collapse fraction from 0 to 1.
 * From that fraction, relayout derives the fixed height and the title's font size, shows the
 * overline, subtitle and footer only when the expanded content fits, and moves the title into the
 * bar row once there is no room for it below. The bar row holds leading widgets, a stretch and
 * actions, in that order; m_leading counts the leading widgets so the stretch and the title can be
 * found by index. An optional hero is centred at a given top while the header is less than half
 * collapsed.
 */
#include "widgets/collapsing_header.h"

#include "theme/app_theme.h"
#include "widgets/universal_icon.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CollapsingHeader::CollapsingHeader(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_from(AppTheme::color(AppTheme::primary))
    , m_to(QColor::fromRgba(AppTheme::primary).darker(135)) {
    setObjectName(u"collapsingHeader"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, topMargin, 16, bottomMargin);
    m_column->setSpacing(spacing);
    // The bar keeps its height however far the header collapses, so its buttons never shrink.
    auto* barRow = new QWidget(this);
    barRow->setObjectName(u"headerBar"_s);
    barRow->setFixedHeight(barHeight);
    m_bar = new QHBoxLayout(barRow);
    m_bar->setContentsMargins(0, 0, 0, 0);
    m_bar->setSpacing(4);
    // The stretch separates leading widgets, inserted before it, from actions, appended after it.
    m_bar->addStretch(1);
    m_column->addWidget(barRow);
    // This stretch above the labels pushes the text block to the header's bottom.
    m_column->addStretch(1);
    m_overline = new QLabel(this);
    m_overline->setTextFormat(Qt::PlainText);
    m_overline->setObjectName(u"headerOverlineLabel"_s);
    m_overline->setStyleSheet(u"color: rgba(255, 255, 255, 210);"_s);
    // Stays hidden until relayout finds both text and room for it.
    m_overline->hide();
    m_column->addWidget(m_overline);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"headerTitleLabel"_s);
    m_title->setStyleSheet(u"color: white;"_s);
    // A long title (a child's name and age) is cut at the window's edge rather than widening the window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_column->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setObjectName(u"headerSubtitleLabel"_s);
    m_subtitle->setStyleSheet(u"color: rgba(255, 255, 255, 210);"_s);
    m_subtitle->hide();
    m_column->addWidget(m_subtitle);
    m_footer = new QWidget(this);
    m_footer->setObjectName(u"headerFooter"_s);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 6, 0, 0);
    footer->addStretch(1);
    m_footer->hide();
    m_column->addWidget(m_footer);
    relayout();
}

void CollapsingHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

QString CollapsingHeader::title() const {
    return m_title->text();
}

void CollapsingHeader::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    relayout();
}

void CollapsingHeader::setOverline(const QString& overline) {
    m_overline->setText(overline);
    relayout();
}

void CollapsingHeader::setFooter(QWidget* footer) {
    auto* row = static_cast<QHBoxLayout*>(m_footer->layout());
    // Inserting at index 0 keeps the row's stretch last, so footer widgets sit on the left, and a
    // count above 1 tells relayout that a footer exists.
    row->insertWidget(0, footer, 0, Qt::AlignLeft);
    relayout();
}

void CollapsingHeader::setHero(QWidget* hero, int top) {
    // A different previous hero is deleted; passing the same hero again only moves it.
    if (m_hero != hero) delete m_hero;
    m_hero = hero;
    m_heroTop = top;
    hero->setParent(this);
    relayout();
}

void CollapsingHeader::placeHero() {
    if (!m_hero) return;
    m_hero->adjustSize();
    // Centred horizontally: a 120 px hero in a 360 px header goes to x = 120.
    m_hero->move((width() - m_hero->width()) / 2, m_heroTop);
    // Hidden from half collapsed onwards.
    m_hero->setVisible(m_collapse < 0.5);
}

void CollapsingHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHero();
}

void CollapsingHeader::setBottomRadius(qreal radius) {
    m_bottomRadius = radius;
    update();
}

void CollapsingHeader::setGradient(const QColor& from, const QColor& to) {
    m_from = from;
    m_to = to;
    update();
}

void CollapsingHeader::setHeights(int expanded, int collapsed) {
    m_expanded = expanded;
    m_collapsed = collapsed;
    relayout();
}

void CollapsingHeader::addAction(QWidget* action) {
    // Appended after the stretch, so actions line up on the right.
    m_bar->addWidget(action);
}

void CollapsingHeader::setLeading(QWidget* leading) {
    m_bar->insertWidget(0, leading);
    // Each leading widget moves the stretch's index by one, and placeTitle relies on this count.
    ++m_leading;
}

void CollapsingHeader::attach(QAbstractScrollArea* area) {
    QScrollBar* bar = area->verticalScrollBar();
    // A page that rebuilds its body attaches the new area; the old one (deleted later) no longer drives.
    if (m_attached) disconnect(m_attached, nullptr, this, nullptr);
    m_attached = bar;
    connect(bar, &QScrollBar::valueChanged, this, &CollapsingHeader::setScrollOffset);
    // Applies the current offset at once, so an area that is already scrolled collapses the header
    // straight away.
    setScrollOffset(bar->value());
}

void CollapsingHeader::setScrollOffset(int offset) {
    // The floor of 1 avoids dividing by zero when both heights are equal. With 200 and 56 the
    // range is 144, so offset 72 gives 0.5 and offset 300 gives 1.
    const int range = qMax(1, m_expanded - m_collapsed);
    m_collapse = qBound(0.0, qreal(offset) / range, 1.0);
    relayout();
}

void CollapsingHeader::relayout() {
    // For example, 200 - 144 × 0.5 = 128.
    const int height = qRound(m_expanded - (m_expanded - m_collapsed) * m_collapse);
    // A fixed height, so the parent layout gives the header exactly this value.
    setFixedHeight(height);
    // The title shrinks from 26 to 20 as the header collapses; the lines around it fade out.
    m_title->setFont(AppTheme::font(26 - 6 * m_collapse, QFont::Bold));
    m_subtitle->setFont(AppTheme::font(14));
    m_overline->setFont(AppTheme::font(TextStyle::bodyLarge));
    const bool withOverline = !m_overline->text().isEmpty();
    const bool withSubtitle = !m_subtitle->text().isEmpty();
    // The footer row always holds its stretch, so only a count above 1 means a widget was added.
    const bool withFooter = m_footer->layout()->count() > 1;
    // Under the bar, from the top: what the expanded header shows, then the title alone; once even the
    // title has no room there it moves into the bar, beside the back arrow.
    const int underBar = topMargin + barHeight + spacing + m_title->sizeHint().height() + bottomMargin;
    int expandedNeeds = underBar;
    if (withOverline) expandedNeeds += m_overline->sizeHint().height() + spacing;
    if (withSubtitle) expandedNeeds += m_subtitle->sizeHint().height() + spacing;
    if (withFooter) expandedNeeds += m_footer->sizeHint().height() + spacing;
    // The expanded parts show only before half collapse, and only when the height covers all of
    // them.
    const bool expandedFits = m_collapse < 0.5 && height >= expandedNeeds;
    m_overline->setVisible(withOverline && expandedFits);
    m_subtitle->setVisible(withSubtitle && expandedFits);
    m_footer->setVisible(withFooter && expandedFits);
    // The title goes into the bar once the height can no longer hold it below the bar.
    placeTitle(height < underBar);
    placeHero();
    update();
}

void CollapsingHeader::placeTitle(bool inBar) {
    // Moves widgets only when the placement actually changes.
    if (inBar == m_titleInBar) return;
    m_titleInBar = inBar;
    // Leading widgets are inserted at index 0, so their count is the index of the bar's stretch.
    const int stretchAt = m_leading;
    if (inBar) {
        m_column->removeWidget(m_title);
        m_bar->insertWidget(stretchAt, m_title, 1, Qt::AlignVCenter);
        // The title, inserted at the stretch's index with stretch 1, pushes the stretch to
        // stretchAt + 1; setting that stretch to 0 lets the title take the free space.
        m_bar->setStretch(stretchAt + 1, 0);
        // With the title in the bar, the bottom margin matches the top margin.
        m_column->setContentsMargins(16, topMargin, 16, topMargin);
    } else {
        m_bar->removeWidget(m_title);
        // Removing the title puts the stretch back at stretchAt, so it gets its factor of 1 again.
        m_bar->setStretch(stretchAt, 1);
        // Puts the title back just after the overline and above the subtitle.
        m_column->insertWidget(m_column->indexOf(m_overline) + 1, m_title);
        m_column->setContentsMargins(16, topMargin, 16, bottomMargin);
    }
}

void CollapsingHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A diagonal gradient from the top-left corner to the bottom-right corner.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
    // A radius of zero or less fills a plain rectangle.
    if (m_bottomRadius <= 0) {
        p.fillRect(rect(), gradient);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // Square top corners, rounded bottom ones: a rounded rectangle reaching above the widget.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0, -m_bottomRadius, 0, 0), m_bottomRadius, m_bottomRadius);
    p.fillPath(shape, gradient);
}

// Makes a square header-bar button with a white 24 px icon, auto-raise, a pointing cursor, and the
// name as both tooltip and accessible name.
QToolButton* headerActionButton(char32_t icon, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(UniversalIcon::toIcon(icon, QColor(Qt::white), 24));
    button->setIconSize(QSize(24, 24));
    // A fixed square: the icon stays 24 px in a collapsed header too.
    button->setFixedSize(CollapsingHeader::barHeight, CollapsingHeader::barHeight);
    return button;
}
