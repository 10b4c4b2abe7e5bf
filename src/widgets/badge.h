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
    // A plain dot without a number, spoken "Messaggi non letti" unless given a name of its own.
    void setDot(bool visible);
    int count() const { return m_count; }
    QString displayText() const;
    // `description` with the badge's spoken name after it while the badge shows: for the button it marks,
    // whose children a screen reader may not visit ("Chat e Messaggi", "Messaggi non letti").
    QString describing(const QString& description) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Badge(QWidget* target);
    void reposition();

    int m_count = 0;
    bool m_dot = false;
};
