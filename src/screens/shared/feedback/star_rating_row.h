#pragma once

// A title line over a centred row of five stars. Star i is a filled amber star while i is at most the
// row's rating and a grey outline otherwise; each star fades between the two looks. The row only reports
// the chosen number (starChosen); its owner decides the rating and sets it back with setRating.
// Keyboard: Tab reaches each star, Left/Right move between them, Space or Enter chooses one.

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class QVariantAnimation;

class StarButton : public QAbstractButton {
    Q_OBJECT

public:
    StarButton(int number, QWidget* parent = nullptr);

    int number() const { return m_number; }
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_number;
    bool m_filled = false;
    qreal m_fill = 0; // 0 outline, 1 filled; animated between the two
    QVariantAnimation* m_animation = nullptr;
};

class StarRatingRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int starCount = 5;

    explicit StarRatingRow(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    int rating() const { return m_rating; }
    void setRating(int rating);
    // Star `number` (1 to 5).
    StarButton* star(int number) const;
    // How many stars are drawn filled.
    int filledCount() const;

    // "1 stella", "2 stelle", …
    static QString starName(int number);
    // The amber of a chosen star.
    static QColor starColor();

Q_SIGNALS:
    void starChosen(int number);

private:
    QLabel* m_title = nullptr;
    QList<StarButton*> m_stars;
    int m_rating = 0;
};
