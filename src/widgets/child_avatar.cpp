/*
 * Draws a child's round picture as a fixed square: a translucent disc in the tint, holding either
 * a circular network photo or a face icon in that tint. The constructor chooses by whether the
 * trimmed photo path is empty, so exactly one of photo and face is set.
 */
#include "widgets/child_avatar.h"

#include "theme/material_icons.h"
#include "widgets/network_image.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

ChildAvatar::ChildAvatar(const ChildInfo& child, const QColor& tint, int size, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint) {
    setObjectName(u"childAvatar"_s);
    setFixedSize(size, size);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A missing path or one made only of whitespace counts as no photo.
    const QString photoPath = child.profilePhotoPath.value_or(QString()).trimmed();
    if (!photoPath.isEmpty()) {
        m_photo = new NetworkImage(this);
        m_photo->setObjectName(u"childPhoto"_s);
        m_photo->setCircle(true);
        m_photo->setFixedImageSize(QSize(size, size));
        m_photo->setUrl(QUrl(photoPath));
        layout->addWidget(m_photo);
    } else {
        // The icon takes 60% of the size, so a 48 px avatar gets a 28.8 px face.
        m_face = new UniversalIcon(IconData::material(faceIcon(child.gender)), tint, size * 0.6, this);
        m_face->setObjectName(u"childFaceIcon"_s);
        layout->addWidget(m_face, 0, Qt::AlignCenter);
    }
}

char32_t ChildAvatar::faceIcon(const std::optional<QString>& gender) {
    // The bundled icon font has no face_3/face_6; its girl and boy faces stand in for them.
    return gender == u"F"_s ? MaterialIcons::girl : MaterialIcons::boy;
}

void ChildAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor disc = m_tint;
    // Tint at 20% opacity; a photo child paints over this disc.
    disc.setAlphaF(0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(rect());
}
