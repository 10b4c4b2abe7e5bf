#pragma once

// A flat, focusable button that shows rich text (a plain part and a bold or underlined part), for the
// text links of the welcome and login pages. Its accessible name is the text without markup.

#include <QPushButton>

class QLabel;

class LinkButton : public QPushButton {
    Q_OBJECT

public:
    LinkButton(const QString& richText, const QString& accessibleName, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel* m_label;
};
