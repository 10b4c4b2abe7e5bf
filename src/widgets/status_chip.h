#pragma once

// A small rounded chip naming a record's state: an optional icon and the label in the state's colour on a
// light tint of it ("In attesa", "Presente").

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

class StatusChip : public QWidget {
    Q_OBJECT

public:
    // `icon` 0: the label alone.
    StatusChip(const QString& label, const QColor& colour, char32_t icon = 0, qreal tintOpacity = 0.15,
               QWidget* parent = nullptr);

    QString text() const;
    QColor colour() const { return m_colour; }

private:
    QLabel* m_label = nullptr;
    QColor m_colour;
};
