#pragma once

// Coloured floating messages at the bottom of a window. Several may be on screen: a new one
// stacks above the ones already shown, and each goes away after its own duration.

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
    // Texts currently on screen in that window, oldest first (for screens' tests).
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

    SnackbarKind m_kind;
    QColor m_background; // none: the kind's colour
    bool m_bold = false;
    QLabel* m_label = nullptr;
};

// Holds the stacked snackbars of one window; made on first use as a child of the window.
class SnackbarHost : public QWidget {
    Q_OBJECT

public:
    static SnackbarHost* of(QWidget* anyWidgetInWindow, bool create = true);
    QList<Snackbar*> snackbars() const;
    void add(Snackbar* snackbar);
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackbarHost(QWidget* window);
    // The lowest bottom edge the stack may use: above every shown kept-clear widget it would cover.
    int bottomLimit(int stackTop, int stackBottom, int left, int right) const;
    QVBoxLayout* m_layout = nullptr;
};
