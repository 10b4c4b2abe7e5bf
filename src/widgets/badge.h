#pragma once

// A small red dot or count over the top-right corner of another widget (unread chats).

#include <QWidget>

class Badge : public QWidget {
    Q_OBJECT

public:
    // Puts a badge on `target` (it becomes the badge's parent) and returns it; hidden until set.
    static Badge* attach(QWidget* target);

    // A count above 0 shows the number ("99+" past 99); 0 hides the badge.
    void setCount(int count);
    // A plain dot without a number.
    void setDot(bool visible);
    int count() const { return m_count; }
    QString displayText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Badge(QWidget* target);
    void reposition();

    int m_count = 0;
    bool m_dot = false;
};
