#pragma once

// A round mark holding a person's initial in bold, in a colour on a patch of the same colour (a pupil's
// row on a class page, in the colour of the class).

#include <QColor>
#include <QString>
#include <QWidget>

class InitialAvatar : public QWidget {
    Q_OBJECT

public:
    InitialAvatar(const QString& initial, const QColor& colour, int diameter = 48, qreal tintOpacity = 0.15,
                  QWidget* parent = nullptr);

    QString initial() const { return m_initial; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initial;
    QColor m_colour;
    int m_diameter;
    qreal m_opacity;
};
