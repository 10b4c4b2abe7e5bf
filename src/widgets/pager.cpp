/*
 * PageDots draws one rounded pill per page, the current one wider, and reports which pill was
 * clicked; Pager holds pages in a QStackedWidget between two arrow buttons, with the dots centred
 * under them. Arrows, Left/Right keys and dots all go through setCurrentIndex, which ignores
 * indices out of range. The stack's currentChanged then runs refresh, which resyncs dots, arrow
 * visibility and enablement and the accessible description, before Pager re-emits the index.
 * refresh also runs after addPage and setArrowsVisible.
 */
#include "widgets/pager.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/accessible_role.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {
// Sizes in pixels: a plain dot, the current dot's width, and the gap between dots.
constexpr qreal kDot = 8;
constexpr qreal kActiveDot = 22;
constexpr qreal kGap = 8;
} // namespace

PageDots::PageDots(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"pageDots"_s);
    setCursor(Qt::PointingHandCursor);
    setAccessibleRole(this, QAccessible::Indicator);
    setAccessibleName(u"Indicatore di pagina"_s);
}

void PageDots::setCount(int count) {
    // A negative count is treated as no dots.
    m_count = qMax(0, count);
    // The size hint depends on the count, so the layout must ask again.
    updateGeometry();
    update();
}

void PageDots::setCurrent(int index) {
    m_current = index;
    setAccessibleDescription(m_count > 0 ? u"Pagina %1 di %2"_s.arg(index + 1).arg(m_count) : QString());
    update();
}

QSize PageDots::sizeHint() const {
    // Example, 3 pages: 2 × (8 + 8) + 22 = 54 px wide; no pages gives 0. The height is always 16.
    const qreal width = m_count > 0 ? (m_count - 1) * (kDot + kGap) + kActiveDot : 0;
    return QSize(qCeil(width), 16);
}

QRectF PageDots::dotRect(int index) const {
    const qreal total = sizeHint().width();
    // The row is centred. Example: width 100, 3 dots, current 0, index 2: x = (100 − 54) / 2 = 23,
    // then +30 for the wide first dot and +16 for the second, giving 69.
    qreal x = (width() - total) / 2.0;
    for (int i = 0; i < index; ++i)
        x += (i == m_current ? kActiveDot : kDot) + kGap;
    const qreal w = index == m_current ? kActiveDot : kDot;
    // Every dot is 8 px high and centred vertically; only the width changes for the current one.
    return QRectF(x, (height() - kDot) / 2.0, w, kDot);
}

void PageDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        p.setBrush(i == m_current ? AppTheme::color(AppTheme::primary)
                                  : AppTheme::withOpacity(AppTheme::primary, 0.25));
        p.drawRoundedRect(dotRect(i), kDot / 2, kDot / 2);
    }
}

void PageDots::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < m_count; ++i) {
        // The hit area grows 4 px sideways and 6 px up and down for easier clicks; with 8 px gaps
        // neighbouring areas touch but do not overlap.
        if (dotRect(i).adjusted(-4, -6, 4, 6).contains(event->position())) {
            Q_EMIT dotClicked(i);
            return;
        }
    }
}

Pager::Pager(QWidget* parent)
    : QWidget(parent) {
    // Strong focus lets the pager take keyboard focus, so keyPressEvent gets Left and Right.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(u"Pagine"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto makeArrow = [this](char32_t icon, const QString& name, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(AppTheme::primary), 28));
        button->setIconSize(QSize(28, 28));
        return button;
    };
    m_previous = makeArrow(MaterialIcons::chevron_left, u"previousPageButton"_s, u"Precedente"_s);
    m_next = makeArrow(MaterialIcons::chevron_right, u"nextPageButton"_s, u"Successiva"_s);
    m_stack = new QStackedWidget(this);
    row->addWidget(m_previous);
    row->addWidget(m_stack, 1);
    row->addWidget(m_next);
    column->addLayout(row, 1);
    m_dots = new PageDots(this);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);

    connect(m_previous, &QToolButton::clicked, this, &Pager::previous);
    connect(m_next, &QToolButton::clicked, this, &Pager::next);
    connect(m_dots, &PageDots::dotClicked, this, &Pager::setCurrentIndex);
    // refresh runs before the signal so listeners see the dots and arrows already updated.
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) {
        refresh();
        Q_EMIT currentChanged(index);
    });
    refresh();
}

int Pager::addPage(QWidget* page) {
    const int index = m_stack->addWidget(page);
    refresh();
    return index;
}

int Pager::count() const {
    return m_stack->count();
}

int Pager::currentIndex() const {
    return m_stack->currentIndex();
}

QWidget* Pager::currentPage() const {
    return m_stack->currentWidget();
}

void Pager::setCurrentIndex(int index) {
    // Makes next on the last page and previous on the first no-ops; with no pages every index is
    // ignored.
    if (index >= 0 && index < count()) m_stack->setCurrentIndex(index);
}

void Pager::next() {
    setCurrentIndex(currentIndex() + 1);
}

void Pager::previous() {
    setCurrentIndex(currentIndex() - 1);
}

void Pager::setArrowsVisible(bool visible) {
    m_arrows = visible;
    refresh();
}

void Pager::refresh() {
    m_dots->setCount(count());
    m_dots->setCurrent(currentIndex());
    // Dots and arrows are hidden with a single page or none.
    m_dots->setVisible(count() > 1);
    m_previous->setVisible(m_arrows && count() > 1);
    m_next->setVisible(m_arrows && count() > 1);
    // With no pages the index is −1, so both checks fail and both arrows are disabled.
    m_previous->setEnabled(currentIndex() > 0);
    m_next->setEnabled(currentIndex() < count() - 1);
    setAccessibleDescription(
        count() > 0
            ? u"Pagina %1 di %2, frecce sinistra e destra per cambiare"_s.arg(currentIndex() + 1).arg(count())
            : QString());
}

void Pager::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        previous();
    } else if (event->key() == Qt::Key_Right) {
        next();
    } else {
        // Other keys go to the base class, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }
}
