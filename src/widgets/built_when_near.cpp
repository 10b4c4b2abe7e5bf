/*
 * Holds a fixed estimated height until a factory makes the real content. Showing the widget
 * schedules buildIfNear; that finds the nearest enclosing scroll area, follows its vertical bar's
 * value and range, and builds once the placeholder comes near the viewport. build runs the factory
 * once, releases it, lifts the fixed height and stops following the scroll bar.
 */
#include "widgets/built_when_near.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

BuiltWhenNear::BuiltWhenNear(std::function<QWidget*()> make, int estimatedHeight, QWidget* parent)
    : QWidget(parent)
    , m_make(std::move(make)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A negative estimate becomes 0.
    setFixedHeight(std::max(0, estimatedHeight));
}

void BuiltWhenNear::build() {
    if (m_content) return;
    // Scrolling no longer calls in once the content exists.
    if (m_watched) disconnect(m_watched->verticalScrollBar(), nullptr, this, nullptr);
    m_content = m_make();
    // Frees the factory and whatever it captured; m_content keeps build from running it again.
    m_make = nullptr;
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    layout()->addWidget(m_content);
}

void BuiltWhenNear::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_content) return;
    // Where it sits is known once the layouts placed it: after the events already posted.
    QTimer::singleShot(0, this, &BuiltWhenNear::buildIfNear);
}

void BuiltWhenNear::buildIfNear() {
    if (m_content || !isVisible()) return;
    QScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    // With no scroll area, or one that has no content widget, the content is built at once.
    if (!area || !area->widget()) {
        build();
        return;
    }
    if (area != m_watched) {
        if (m_watched) disconnect(m_watched->verticalScrollBar(), nullptr, this, nullptr);
        m_watched = area;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &BuiltWhenNear::buildIfNear);
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &BuiltWhenNear::buildIfNear);
    }
    const int screen = area->viewport()->height();
    const int top = mapTo(area->widget(), QPoint(0, 0)).y() - area->verticalScrollBar()->value();
    // Builds while any part lies between one screen above and two screens below the top of the
    // viewport: with a 500 px viewport, top 900 builds, but top -800 with height 200 (bottom -600)
    // does not.
    if (top < screen * 2 && top + height() > -screen) build();
}
