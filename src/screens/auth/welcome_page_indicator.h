#pragma once

// One rounded bar per page: the current one long and dark blue, the others short and light grey; a bar
// changes width and colour in 300 ms.

#include <QList>
#include <QWidget>

class QVariantAnimation;

class WelcomePageIndicator : public QWidget {
    Q_OBJECT

public:
    explicit WelcomePageIndicator(int count, QWidget* parent = nullptr);

    void setCurrent(int index);
    int current() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current = 0;
    QList<qreal> m_activeness; // 0 = other page, 1 = current page, per bar
    QList<QVariantAnimation*> m_animations;
};
