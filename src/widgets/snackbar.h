#pragma once

// Coloured floating messages at the bottom of a window, one at a time: a new one waits behind the one on
// screen and shows when it has gone, each for its own duration, in the order they came. A snackbar never
// covers what a person is about to press or type in: it stands above bars kept clear and moves off the
// field that has the focus.

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLabel;
class QVBoxLayout;

enum class SnackbarKind { Info, Success, Warning, Error };

// A snackbar outside the four kinds: a colour of the caller's (a diary kind's), an emoji before the text,
// the text in bold.
struct SnackbarLook {
    QColor background;
    QString emoji;
    bool boldText = false;
};

class Snackbar : public QFrame {
    Q_OBJECT

public:
    static constexpr int defaultDurationMs = 4000;

    // Shows `text` in the window of `anyWidgetInWindow`; returns the snackbar (owned by the window),
    // or nullptr when there is no widget. `icon` is an optional Material code point drawn before the text.
    static Snackbar* show(QWidget* anyWidgetInWindow, const QString& text,
                          SnackbarKind kind = SnackbarKind::Info, int durationMs = defaultDurationMs,
                          char32_t icon = 0);
    // The same in the caller's look; kind() reads Info.
    static Snackbar* show(QWidget* anyWidgetInWindow, const QString& text, const SnackbarLook& look,
                          int durationMs = defaultDurationMs);
    // Texts of that window's snackbars, the one on screen first, then those waiting their turn in order
    // (for screens' tests).
    static QStringList messages(QWidget* anyWidgetInWindow);
    static void clearAll(QWidget* anyWidgetInWindow);
    // Snackbars of its window stand above `widget` while it is shown near the bottom edge (a bar of
    // buttons, a bottom navigation), so they never cover what a person is about to press.
    static void keepClear(QWidget* widget);

    QString text() const;
    SnackbarKind kind() const { return m_kind; }
    bool isBold() const { return m_bold; }
    // The colour it is painted in.
    QColor background() const;
    static QColor backgroundColor(SnackbarKind kind);

Q_SIGNALS:
    void expired();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Snackbar(const QString& text, SnackbarKind kind, char32_t icon, QWidget* parent);
    Snackbar(const QString& text, const SnackbarLook& look, QWidget* parent);
    void build(const QString& text, QWidget* leading, bool bold);
    static Snackbar* present(Snackbar* bar, int durationMs);

    friend class SnackbarHost;
    SnackbarKind m_kind;
    int m_durationMs = defaultDurationMs;
    QColor m_background; // none: the kind's colour
    bool m_bold = false;
    QLabel* m_label = nullptr;
};

// Holds the snackbars of one window, the one on screen and those waiting; made on first use as a child
// of the window.
class SnackbarHost : public QWidget {
    Q_OBJECT

public:
    static SnackbarHost* of(QWidget* anyWidgetInWindow, bool create = true);
    // The snackbar on screen (none or one).
    QList<Snackbar*> snackbars() const;
    // Those waiting their turn, in order.
    QList<Snackbar*> waiting() const;
    // Shows `snackbar` now when nothing is on screen, else after those already there.
    void add(Snackbar* snackbar);
    void clear();
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackbarHost(QWidget* window);
    void showNext();
    void expire(Snackbar* snackbar);
    // The lowest bottom edge the snackbar may use: above every shown kept-clear widget it would cover.
    int bottomLimit(int stackTop, int stackBottom, int left, int right) const;
    // The top edge for a snackbar of `height` placed at `top`: moved off the focused widget it would cover.
    int clearOfFocus(int top, int height, int left, int right) const;
    QVBoxLayout* m_layout = nullptr;
    QPointer<Snackbar> m_current;
    QList<QPointer<Snackbar>> m_waiting;
};
