#pragma once

// A child's round picture in lists: the photo when the child has one, otherwise a girl's or a boy's face
// in the given colour, both on a light disc of that colour.

#include "models/child_profile.h"

#include <QColor>
#include <QWidget>

class NetworkImage;
class UniversalIcon;

class ChildAvatar : public QWidget {
    Q_OBJECT

public:
    ChildAvatar(const ChildInfo& child, const QColor& tint, int size = 48, QWidget* parent = nullptr);

    // Null when the child has no photo.
    NetworkImage* photo() const { return m_photo; }
    // Null when the photo is shown.
    UniversalIcon* face() const { return m_face; }

    // The face for a child without a photo: a girl's for gender "F", a boy's for any other value.
    static char32_t faceIcon(const std::optional<QString>& gender);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    NetworkImage* m_photo = nullptr;
    UniversalIcon* m_face = nullptr;
};
