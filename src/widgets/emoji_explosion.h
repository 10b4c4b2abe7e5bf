#pragma once

// A burst of copies of one emoji that fly out from the middle of the window and fade. The copies
// live on the window (not on the page), so closing the page does not stop them.

#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>

class QVariantAnimation;

class EmojiExplosion {
public:
    EmojiExplosion() = delete;
    // Returns at once; `count` <= 0 shows nothing.
    static void show(QWidget* context, const QString& emoji, int count);
};

// One flying copy: moves from start to end (ease-out cubic), fades over its second half, grows
// from 0.5 to 2.0 (ease-out back) and turns steadily to its rotation. When finished it calls onDone
// and removes itself; a copy dropped with its overlay calls nothing.
class FlyingEmoji : public QWidget {
    Q_OBJECT

public:
    FlyingEmoji(const QString& emoji, QPointF start, QPointF end, qreal rotation,
                std::function<void()> onDone, QWidget* overlay);

    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    qreal rotation() const { return m_rotation; }
    int durationMs() const;
    // Values at animation progress t (0..1), as drawn.
    QPointF positionAt(qreal t) const;
    static qreal opacityAt(qreal t);
    static qreal scaleAt(qreal t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setProgress(qreal t);

    QString m_emoji;
    QPointF m_start;
    QPointF m_end;
    qreal m_rotation;
    std::function<void()> m_onDone;
    QVariantAnimation* m_animation = nullptr;
    qreal m_t = 0;
};
