#pragma once

// A gradient header that shrinks to an app bar while the page scrolls, driven by the scroll
// area's position. Put it above the scroll area in the page's layout and attach the area.

#include <QColor>
#include <QWidget>

class QAbstractScrollArea;
class QHBoxLayout;
class QLabel;
class QToolButton;

class CollapsingHeader : public QWidget {
    Q_OBJECT

public:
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
    void relayout();
    void placeHero();

    QLabel* m_overline;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_footer = nullptr;
    QWidget* m_hero = nullptr;
    int m_heroTop = 0;
    qreal m_bottomRadius = 0;
    QHBoxLayout* m_bar;
    QColor m_from;
    QColor m_to;
    int m_expanded = 180;
    int m_collapsed = 64;
    qreal m_collapse = 0;
};

// A white icon button for the header's action row, named by its tooltip for screen readers.
QToolButton* headerActionButton(char32_t icon, const QString& name, QWidget* parent);
