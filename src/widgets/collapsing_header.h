#pragma once

// A gradient header that shrinks to an app bar while the page scrolls, driven by the scroll area's
// position. Its bar (leading back arrow, action buttons) keeps its height at every stage; the title sits
// under the bar while there is room and moves into the bar, beside the leading button, once there is not.
// Pages get it through PageScaffold's `collapsingHeader` option, which places it and attaches the body.

#include <QColor>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

class QAbstractScrollArea;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

class CollapsingHeader : public QWidget {
    Q_OBJECT

public:
    // The height of the bar's row, and of its buttons.
    static constexpr int barHeight = 40;

    explicit CollapsingHeader(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // A short line above the title (a greeting); it fades out with the subtitle.
    void setOverline(const QString& overline);
    void setGradient(const QColor& from, const QColor& to);
    void setHeights(int expanded, int collapsed);
    // Widgets at the right of the bar (icon buttons); the header takes ownership.
    void addAction(QWidget* action);
    void setLeading(QWidget* leading);
    // Follows `area` (in place of any area attached before), from its current position.
    void attach(QAbstractScrollArea* area);
    // A widget under the title (a chip), shown only while the header is expanded; the header takes
    // ownership. The widget's own visibility stays the caller's.
    void setFooter(QWidget* footer);
    // A picture in the expanded header (a child's photo), centred, `top` pixels below the header's top
    // edge, outside the layout; hidden once the header is half collapsed. The header takes ownership.
    void setHero(QWidget* hero, int top);
    // Rounds the bottom corners of the gradient (0: square).
    void setBottomRadius(qreal radius);

    // 0 = fully expanded, 1 = collapsed.
    qreal collapse() const { return m_collapse; }
    void setScrollOffset(int offset);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int topMargin = 8;
    static constexpr int bottomMargin = 12;
    static constexpr int spacing = 4;

    void relayout();
    void placeHero();
    void placeTitle(bool inBar);

    QLabel* m_overline;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_footer = nullptr;
    QWidget* m_hero = nullptr;
    int m_heroTop = 0;
    qreal m_bottomRadius = 0;
    QPointer<QScrollBar> m_attached;
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_bar = nullptr;
    int m_leading = 0; // leading widgets at the start of the bar
    bool m_titleInBar = false;
    QColor m_from;
    QColor m_to;
    int m_expanded = 180;
    int m_collapsed = 64;
    qreal m_collapse = 0;
};

// A white icon button for the header's action row, named by its tooltip for screen readers.
QToolButton* headerActionButton(char32_t icon, const QString& name, QWidget* parent);
