/*
 * Creates a vertical or horizontal box layout on its owner and sets its margins and spacing, both
 * through one shared template.
 */
#include "widgets/box_layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

template <typename Layout> Layout* boxLayout(QWidget* owner, int spacing, QMargins margins) {
    // Constructing the layout with an owner installs it on that widget, which then owns it.
    auto* layout = new Layout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout* columnLayout(QWidget* owner, int spacing, QMargins margins) {
    return boxLayout<QVBoxLayout>(owner, spacing, margins);
}

QHBoxLayout* rowLayout(QWidget* owner, int spacing, QMargins margins) {
    return boxLayout<QHBoxLayout>(owner, spacing, margins);
}
