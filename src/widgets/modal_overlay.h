#pragma once

// A modal layer over a whole top-level window: a dimmed scrim and one panel (a bottom sheet or a
// centred dialog). Tapping the scrim or pressing Escape closes it without a result; Tab stays inside the
// panel. The result is awaited as a task; nothing here runs a nested event loop.
//
// Keys: the panel's first field (else its default button) has the focus when it opens; Enter or Return
// that no control inside took presses the default button (a QPushButton with setDefault(true): the
// confirm or save), never from a multi-line field; Escape presses the button marked with
// markCancelButton() when there is one (and does nothing while it is disabled), otherwise closes the
// overlay when that is allowed. A screen reader names the overlay by its content's windowTitle().

#include <QColor>
#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>

class QAbstractButton;
class QPropertyAnimation;
class QPainter;
class QPushButton;
class QToolButton;

// Carries the result from the overlay to the awaiting coroutine; outlives the overlay if needed.
class ModalResult : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    const std::optional<QVariant>& value() const { return m_value; }
    void finish(std::optional<QVariant> value);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    std::optional<QVariant> m_value;
};

class ModalOverlay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal slideProgress READ slideProgress WRITE setSlideProgress)

public:
    enum class Placement { BottomSheet, Centered };

    struct Options {
        Placement placement = Placement::BottomSheet;
        // Panel fill; nullopt gives the default white surface. A transparent colour lets the content
        // draw its own panel.
        std::optional<QColor> backgroundColor;
        // Corner radius of the panel (top corners only for a sheet). nullopt: 28 for sheets, 20 for dialogs.
        std::optional<qreal> cornerRadius;
        // Sheets: let the panel grow up to the full window height instead of 9/16 of it.
        bool isScrollControlled = false;
        // Sheets: a fixed height as a fraction of the window height (0..1), instead of the content's height.
        std::optional<qreal> heightFactor;
        // Dialogs: the panel's width (wider when the content's least width needs it; capped by the
        // window).
        int dialogWidth = 400;
        // Sheets: the round close button in the top-right corner.
        bool closeButton = true;
        // Scrim tap and Escape close without a result.
        bool dismissible = true;
        // Escape alone (nullopt: as `dismissible`): a dialog that a tap beside it must not close may still
        // give way to the key.
        std::optional<bool> escapeCloses;
    };

    // Makes the overlay over the window of `anyWidgetInWindow` and shows it; the content is set after.
    ModalOverlay(QWidget* anyWidgetInWindow, Options options);
    ~ModalOverlay() override;

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }
    QToolButton* closeButton() const { return m_closeButton; }

    // Closes with a value (the awaiting caller gets it) or without one.
    void closeWith(const QVariant& value);
    void dismiss();
    bool isClosing() const { return m_result->isDone(); }

    // Completes once the overlay is closed, with its value (nullopt when dismissed).
    QCoro::Task<std::optional<QVariant>> result();

    // The overlay whose panel holds `widget`, or nullptr.
    static ModalOverlay* of(const QWidget* widget);
    // Convenience for content: close the overlay that holds `widget`.
    static void closeWith(const QWidget* widget, const QVariant& value);
    static void dismiss(const QWidget* widget);
    // The topmost open overlay of a window (tests, Escape routing).
    static ModalOverlay* topmost(QWidget* anyWidgetInWindow);

    // Escape presses `button` (a content's own "Annulla") instead of closing the overlay outright, so a
    // content that refuses to close while it works keeps refusing.
    static void markCancelButton(QAbstractButton* button);
    // The enabled, shown default button of the panel, or nullptr.
    QPushButton* defaultButton() const;
    // What Enter/Return does once no control took it: presses the default button. False when there is
    // none or a multi-line field has the focus.
    bool pressDefault();
    // What Escape does: the cancel button, or closing when allowed.
    void escape();

    qreal slideProgress() const { return m_slide; }
    // The panel is sliding in over a picture of the window (see m_beneath).
    bool isSliding() const { return !m_beneath.isNull(); }
    // What shows beneath the panel in `area` (the overlay's coordinates): the window and the scrim.
    void paintBeneath(QPainter& painter, const QRect& area) const;
    void setSlideProgress(qreal progress);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab cycle through the panel's controls only: the page beneath is out of reach.
    bool focusNextPrevChild(bool next) override;

private:
    void finish(std::optional<QVariant> value);
    void showBeneathLive();
    void relayout();
    void focusFirstControl();
    void nameAfterContent();
    int panelHeight(int width) const;

    Options m_options;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_opener; // had the focus before the overlay opened; has it again once it closes
    QWidget* m_panel = nullptr;
    QWidget* m_content = nullptr;
    QToolButton* m_closeButton = nullptr;
    std::shared_ptr<ModalResult> m_result;
    QPropertyAnimation* m_animation = nullptr;
    qreal m_slide = 0;
    // The window beneath as it was when the overlay opened, shown while the panel slides in: the pages
    // beneath are not painted again at every step.
    QPixmap m_beneath;
};
