/*
 * A QPushButton whose visible text is a child QLabel laid out inside it. This lets it show rich
 * text while the button itself keeps focus, clicks and the plain accessible name.
 */
#include "screens/auth/link_button.h"

#include "theme/button_style.h"
#include "widgets/box_layouts.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

LinkButton::LinkButton(const QString& richText, const QString& accessibleName, QWidget* parent)
    : QPushButton(parent)
    , m_label(new QLabel(richText, this)) {
    setAccessibleName(accessibleName);
    setToolTip(QString());
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    Style::button(this, ButtonVariant::link);
    m_label->setTextFormat(Qt::RichText);
    // Mouse events pass through the label to the button beneath, so the whole area presses it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = rowLayout(this, 0, {6, 4, 6, 4});
    layout->addWidget(m_label);
}

// The button has no text of its own, so both size hints come from the layout around the label.
QSize LinkButton::sizeHint() const {
    return layout()->sizeHint();
}

QSize LinkButton::minimumSizeHint() const {
    return layout()->minimumSize();
}
