#pragma once

// Waiting and failure states shown in place of a list: the animated loading badge, the failure
// card with its retry button, and the plain centred progress circle / error text.

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;

class SchoolLoadingWidget : public QWidget {
    Q_OBJECT

public:
    // The badge is always 80 wide.
    explicit SchoolLoadingWidget(const QString& message, QWidget* parent = nullptr);

    // Ignored once the widget has been shown: the first message stays.
    void setMessage(const QString& message);
    QString message() const;
    bool isAnimating() const;
    // Current animation values, for drawing and tests: bounce in pixels, rocking angle in radians.
    qreal bounce() const { return m_bounce; }
    qreal rockAngle() const { return m_rock; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance(qreal t);

    QWidget* m_badge = nullptr;
    QLabel* m_label = nullptr;
    QVariantAnimation* m_animation = nullptr;
    bool m_shownOnce = false;
    qreal m_bounce = 0;
    qreal m_rock = 0;
    friend class LoadingBadge;
};

class SchoolErrorWidget : public QWidget {
    Q_OBJECT

public:
    SchoolErrorWidget(const QString& message, std::function<void()> onRetry = {}, QWidget* parent = nullptr);

    QString message() const;
    QPushButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
};

// A centred progress circle.
QWidget* asyncLoadingView(QWidget* parent = nullptr);
// The centred text that ErrorHandler::getMessage gives for the error.
QWidget* asyncErrorView(std::exception_ptr error, QWidget* parent = nullptr);
QWidget* asyncErrorView(const std::exception& error, QWidget* parent = nullptr);
QWidget* asyncErrorView(const QString& errorText, QWidget* parent = nullptr);
// The same after the page's Italian lead-in ("Errore: ").
QWidget* asyncErrorView(std::exception_ptr error, const QString& prefix, QWidget* parent = nullptr);
