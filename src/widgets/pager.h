#pragma once

// Horizontal pages with dots below (carousels, galleries). Pages change with the arrow buttons,
// the Left/Right keys or a click on a dot.

#include <QWidget>

class QStackedWidget;
class QToolButton;

class PageDots : public QWidget {
    Q_OBJECT

public:
    explicit PageDots(QWidget* parent = nullptr);
    void setCount(int count);
    void setCurrent(int index);
    int count() const { return m_count; }
    int current() const { return m_current; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void dotClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF dotRect(int index) const;
    int m_count = 0;
    int m_current = 0;
};

class Pager : public QWidget {
    Q_OBJECT

public:
    explicit Pager(QWidget* parent = nullptr);

    int addPage(QWidget* page);
    int count() const;
    int currentIndex() const;
    QWidget* currentPage() const;
    void setCurrentIndex(int index);
    void next();
    void previous();
    // Arrow buttons at the sides (shown by default).
    void setArrowsVisible(bool visible);
    PageDots* dots() const { return m_dots; }

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    QStackedWidget* m_stack;
    PageDots* m_dots;
    QToolButton* m_previous;
    QToolButton* m_next;
    bool m_arrows = true;
};
