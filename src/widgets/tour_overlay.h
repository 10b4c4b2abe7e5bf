#pragma once

// Coach marks for a guided tour: a shade over the host screen with a pulsing hole around one
// target at a time, the target's card above or below it and a control in the bottom-right corner.
// The overlay is a child of the host screen (the layer nearest to it), follows its size and
// removes itself when the tour ends. What the tour says and decides lives in TourNarrator.

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QPushButton;
class QVariantAnimation;

struct TourTarget {
    enum class CardSide { Above, Below };

    QString id;
    // The control to highlight; a target whose control is gone or hidden when its turn comes ends the tour.
    QPointer<QWidget> key;
    CardSide side = CardSide::Below;
    // Builds the card at the moment the step is shown.
    std::function<QWidget*()> buildContent;

    // The usual step: a TourStepCard with a title and a text.
    static TourTarget step(const QString& id, QWidget* key, CardSide side, const QString& title,
                           const QString& text);
};

// "AVANTI" and "CHIUDI" side by side; a press on the control outside the two buttons is a skip.
class TourControls : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb amber = 0xFFFFC107;
    static constexpr QRgb indigo = 0xFF1A237E;

    explicit TourControls(QWidget* parent = nullptr);
    QPushButton* nextButton() const { return m_next; }
    QPushButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void nextClicked();
    void closeClicked();
    void skipClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPushButton* m_next;
    QPushButton* m_close;
};

class TourOverlay : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QColor shade = QColor::fromRgba(0xFF1A237E);
        qreal shadeOpacity = 0.85;
        int padding = 12;
        int focusMs = 200;
        int pulseMs = 500;
        int fadeMs = 300;
        int cardMargin = 20;
    };

    struct Hooks {
        // Awaited before each target is highlighted.
        std::function<QCoro::Task<>(int index)> beforeFocus;
        std::function<void(int index)> targetTapped;
        std::function<void(int index)> shadeTapped;
        // After the last target, or when a target cannot be found.
        std::function<void()> finished;
    };

    TourOverlay(QWidget* host, QList<TourTarget> targets, Options options, Hooks hooks);
    ~TourOverlay() override;

    // Puts `controls` in the bottom-right corner; it fades with the card.
    void setControls(QWidget* controls);
    QWidget* controls() const { return m_controls; }

    // Shows the first target after the current frame.
    void start();
    // Moves to the next target; after the last one the tour finishes. Ignored between targets.
    void next();
    // Removes the overlay without reporting anything.
    void close();

    int currentIndex() const { return m_index; }
    // True while a target is highlighted and its card shown.
    bool isFocused() const { return m_focused; }
    QWidget* card() const { return m_card; }
    QRect highlightRect() const { return m_hole; }
    QList<TourTarget> targets() const { return m_targets; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> focus(int index);
    bool isShown(int index) const;
    QRect targetRect(int index) const;
    void placeCard();
    void placeControls();
    void fadeTo(qreal opacity, std::function<void()> then);
    void finish();

    QPointer<QWidget> m_host;
    QList<TourTarget> m_targets;
    Options m_options;
    Hooks m_hooks;
    QWidget* m_controls = nullptr;
    QWidget* m_cardHolder = nullptr;
    QWidget* m_card = nullptr;
    QGraphicsOpacityEffect* m_cardOpacity = nullptr;
    QGraphicsOpacityEffect* m_controlsOpacity = nullptr;
    QVariantAnimation* m_fade = nullptr;
    QVariantAnimation* m_focusAnimation = nullptr;
    QVariantAnimation* m_pulse = nullptr;
    QRect m_hole;
    QRect m_fromHole;
    QRect m_toHole;
    qreal m_pulseValue = 0;
    int m_index = -1;
    int m_generation = 0;
    bool m_focused = false;
    bool m_done = false;
};
