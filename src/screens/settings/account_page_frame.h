#pragma once

// The frame shared by the account pages (settings and personal data): a dark title bar with white text,
// an optional back arrow, and the page's body below it on the light page background.

#include <QRgb>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The dark tones of the account pages: the title bar and the identity card.
namespace AccountPalette {
inline constexpr QRgb barStart = 0xFF0F2027;
inline constexpr QRgb barEnd = 0xFF203A43;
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
    QLabel* titleLabel() const { return m_title; }
    QToolButton* backButton() const { return m_back; }

private:
    QVBoxLayout* m_column = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
    QWidget* m_body = nullptr;
    std::function<void()> m_onBack;
};
