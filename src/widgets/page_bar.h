#pragma once

// The title bar of a plain page: an optional back arrow ("Indietro") and a bold title, light (white, as
// most pages) or dark (the account pages' gradient, white text). A title too long for the bar is cut with
// an ellipsis (the whole title stays its accessible name and tooltip) instead of widening the window.

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// Gives a plain page (named by its objectName) the page background and the zero-margin column its bar and
// body stack in.
QVBoxLayout* pageColumn(QWidget* page);

class PageBar : public QWidget {
    Q_OBJECT

public:
    enum class Look { light, dark };

    explicit PageBar(const QString& title, Look look = Look::light, QWidget* parent = nullptr);
    // The light bar with the back arrow that runs `onBack`.
    PageBar(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // A bar filled with `background` (a class's own colour), its title and arrow in white.
    void setTint(const QColor& background);
    // Shows the back arrow, which runs `onBack`; an empty function hides it.
    void setBackAction(std::function<void()> onBack);
    // A widget at the right end of the bar ("Salta per ora", a save icon); the bar takes ownership.
    void addAction(QWidget* action);
    QLabel* titleLabel() const { return m_title; }
    QString title() const { return m_fullTitle; }
    QToolButton* backButton() const { return m_back; }

Q_SIGNALS:
    // The whole title changed (the window title follows the page's).
    void titleChanged(const QString& title);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTitle();

    QString m_fullTitle;
    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
    QHBoxLayout* m_row = nullptr;
    bool m_hasActions = false;
    std::function<void()> m_onBack;
};
