#pragma once

// The colour circles and icon tiles of the class sheet. One colour and one icon are always selected; a
// class's own colour or icon that is not among the choices stays selected, with no circle or tile marked,
// until another is picked. A colour is matched by its ARGB value, an icon by its code point.

#include "models/icon_descriptor.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QAbstractButton;

class ClassAppearancePicker : public QWidget {
    Q_OBJECT

public:
    ClassAppearancePicker(const QColor& colour, const IconDescriptor& icon, QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    IconDescriptor icon() const { return m_icon; }
    void setColour(const QColor& colour);
    void setIcon(const IconDescriptor& icon);

    // In the order of classColorChoices() and classIconChoices().
    const QList<QAbstractButton*>& colourButtons() const { return m_colours; }
    const QList<QAbstractButton*>& iconButtons() const { return m_icons; }

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QColor m_colour;
    IconDescriptor m_icon;
    QList<QAbstractButton*> m_colours;
    QList<QAbstractButton*> m_icons;
};
