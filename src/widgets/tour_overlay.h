#pragma once

// Coach marks for a guided tour: a shade over the whole window of the screen on tour (its bars and
// buttons outside the screen included) with a pulsing hole around one target at a time, and the
// target's card above or below it with the tour's controls at its foot. While it stands, nothing
// under it takes a click or the keyboard: a press in the hole is a tap on the target, Tab moves
// between the card's buttons only and Esc asks to close the tour. It follows the window's size and
// removes itself when the tour ends. What the tour says and decides lives in TourNarrator.

#include "theme/text_style.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QPushButton;
class QVariantAnimation;
class TourStepCard;

struct TourTarget {
    enum class CardSide { Above, Below };

    QString id;
    // The control to highlight; a target whose control is gone or hidden when its turn comes ends the tour.
    QPointer<QWidget> key;
    CardSide side = CardSide::Below;
    // The two texts of its TourStepCard, which is made when the step is shown.
    QString title;
    QString text;
    // The size of the card's text.
    TextStyle textStyle = TextStyle::footnote;

    static TourTarget step(const QString& id, QWidget* key, CardSide side, const QString& title,
                           const QString& text, TextStyle textStyle = TextStyle::footnote);
};

// "CHIUDI" and "AVANTI" side by side; a press on the control outside the two buttons is a skip.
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
        // Free space between the card and the highlight, and between the card and the window's edges.
        int cardMargin = 20;
    };

    struct Hooks {
        // Awaited before each target is highlighted.
        std::function<QCoro::Task<>(int index)> beforeFocus;
        std::function<void(int index)> targetTapped;
        std::function<void(int index)> shadeTapped;
        // After the last target, or when a target cannot be found.
        std::function<void()> finished;
        // Esc.
        std::function<void()> closeRequested;
    };

    // Over the window of `page`, the screen the tour is about (the window it stands in when start() runs).
    TourOverlay(QWidget* page, QList<TourTarget> targets, Options options, Hooks hooks);
    ~TourOverlay() override;

    // The card's controls, shown at the foot of every card; they fade with it.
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
    QWidget* card() const;
    QRect highlightRect() const { return m_hole; }
    QList<TourTarget> targets() const { return m_targets; }
    // The screen on tour (the overlay itself is a child of its window).
    QWidget* page() const { return m_page; }
    // False from close() on, while the overlay waits for its deletion.
    bool isOpen() const { return !m_done; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> focus(int index);
    bool isShown(int index) const;
    QRect targetRect(int index) const;
    void showCard(int index);
    void placeCard();
    // The highlight stays on its target while the target moves (a sheet sliding in, a page laid out).
    void followMoves(QWidget* key);
    void followTarget();
    void fadeTo(qreal opacity, std::function<void()> then);
    void finish();
    QList<QWidget*> focusChain() const;
    void takeFocus();
    void giveFocusBack();

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    QList<TourTarget> m_targets;
    Options m_options;
    Hooks m_hooks;
    QWidget* m_controls = nullptr;
    QWidget* m_cardHolder = nullptr;
    TourStepCard* m_card = nullptr;
    QGraphicsOpacityEffect* m_cardOpacity = nullptr;
    QGraphicsOpacityEffect* m_controlsOpacity = nullptr;
    QVariantAnimation* m_fade = nullptr;
    QVariantAnimation* m_focusAnimation = nullptr;
    QVariantAnimation* m_pulse = nullptr;
    QList<QPointer<QWidget>> m_followed;
    QRect m_hole;
    QRect m_fromHole;
    QRect m_toHole;
    qreal m_pulseValue = 0;
    int m_index = -1;
    int m_generation = 0;
    bool m_focused = false;
    bool m_focusPending = false; // the keyboard goes to the first card's "AVANTI"
    bool m_done = false;
};
