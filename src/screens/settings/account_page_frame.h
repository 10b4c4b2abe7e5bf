#pragma once

// The frame shared by the account pages (settings and personal data): a dark title bar with white text,
// an optional back arrow, and the page's body below it on the light page background.

#include "widgets/page_bar.h"

#include <QLabel>
#include <QRgb>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

// The dark tones of the identity card, matching the dark page bar.
namespace AccountPalette {
inline constexpr QRgb cardStart = 0xFF203A43;
inline constexpr QRgb cardEnd = 0xFF2C5364;
} // namespace AccountPalette

class AccountPageFrame : public QWidget {
    Q_OBJECT

public:
    explicit AccountPageFrame(const QString& title, QWidget* parent = nullptr);

    // Shows the back arrow ("Indietro"), which runs `onBack`.
    void setBackAction(std::function<void()> onBack);
    // Replaces the body below the bar; the previous body is deleted.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    // A vertically scrolling body for `content`, which fills narrow windows and stays a readable column,
    // centred, in wide ones.
    static QScrollArea* scrollingBody(QWidget* content, const QString& objectName);

    QLabel* titleLabel() const { return m_bar->titleLabel(); }
    QToolButton* backButton() const { return m_bar->backButton(); }

private:
    QVBoxLayout* m_column = nullptr;
    PageBar* m_bar = nullptr;
    QWidget* m_body = nullptr;
};
