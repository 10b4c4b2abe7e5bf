#include "screens/auth/link_button.h"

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
    setStyleSheet(u"LinkButton { background: transparent; border: none; padding: 4px 6px; min-height: 0; }"
                  "LinkButton:focus { border: 1px dotted rgba(0, 0, 0, 90); border-radius: 6px; }"_s);
    m_label->setTextFormat(Qt::RichText);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(0);
    layout->addWidget(m_label);
}

QSize LinkButton::sizeHint() const {
    return layout()->sizeHint();
}

QSize LinkButton::minimumSizeHint() const {
    return layout()->minimumSize();
}
