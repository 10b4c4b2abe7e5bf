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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(4);
    m_bar = new QHBoxLayout;
    m_bar->addStretch(1);
    column->addLayout(m_bar);
    column->addStretch(1);
    m_overline = new QLabel(this);
    m_overline->setTextFormat(Qt::PlainText);
    m_overline->setObjectName(u"headerOverlineLabel"_s);
    m_overline->setStyleSheet(u"color: rgba(255, 255, 255, 210);"_s);
    m_overline->hide();
    column->addWidget(m_overline);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"headerTitleLabel"_s);
    m_title->setStyleSheet(u"color: white;"_s);
    // A long title (a child's name and age) is cut at the window's edge rather than widening the window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setObjectName(u"headerSubtitleLabel"_s);
    m_subtitle->setStyleSheet(u"color: rgba(255, 255, 255, 210);"_s);
    m_subtitle->hide();
    column->addWidget(m_subtitle);
    m_footer = new QWidget(this);
    m_footer->setObjectName(u"headerFooter"_s);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 6, 0, 0);
    footer->addStretch(1);
    m_footer->hide();
    column->addWidget(m_footer);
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
    row->insertWidget(0, footer, 0, Qt::AlignLeft);
    relayout();
}

void CollapsingHeader::setHero(QWidget* hero, int top) {
    if (m_hero != hero) delete m_hero;
    m_hero = hero;
    m_heroTop = top;
    hero->setParent(this);
    relayout();
}

void CollapsingHeader::placeHero() {
    if (!m_hero) return;
    m_hero->adjustSize();
    m_hero->move((width() - m_hero->width()) / 2, m_heroTop);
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
    m_bar->addWidget(action);
}

void CollapsingHeader::setLeading(QWidget* leading) {
    m_bar->insertWidget(0, leading);
}

void CollapsingHeader::attach(QAbstractScrollArea* area) {
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &CollapsingHeader::setScrollOffset);
    setScrollOffset(bar->value());
}

void CollapsingHeader::setScrollOffset(int offset) {
    const int range = qMax(1, m_expanded - m_collapsed);
    m_collapse = qBound(0.0, qreal(offset) / range, 1.0);
    relayout();
}

void CollapsingHeader::relayout() {
    const int height = qRound(m_expanded - (m_expanded - m_collapsed) * m_collapse);
    setFixedHeight(height);
    // The title shrinks from 26 to 20 as the header collapses; the subtitle fades out.
    m_title->setFont(AppTheme::font(26 - 6 * m_collapse, QFont::Bold));
    m_subtitle->setFont(AppTheme::font(14));
    m_subtitle->setVisible(!m_subtitle->text().isEmpty() && m_collapse < 0.5);
    m_overline->setFont(AppTheme::font(TextStyle::bodyLarge));
    m_overline->setVisible(!m_overline->text().isEmpty() && m_collapse < 0.5);
    m_footer->setVisible(m_footer->layout()->count() > 1 && m_collapse < 0.5);
    placeHero();
    update();
}

void CollapsingHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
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

QToolButton* headerActionButton(char32_t icon, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(UniversalIcon::toIcon(icon, QColor(Qt::white), 24));
    button->setIconSize(QSize(24, 24));
    return button;
}
