#pragma once

// An outlined button with a primary-coloured icon before its text ("Foto", "Presenza"), and two of them side
// by side on equal halves of a row (a choice of two, or two actions of a section):
//
//   std::tie(m_photo, m_video) = addOutlinedButtonPair(
//       column, {MaterialIcons::add_a_photo, u"Foto"_s, u"addPhotoButton"_s},
//       {MaterialIcons::videocam, u"Video"_s, u"addVideoButton"_s}, this);

#include <QString>
#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

QPushButton* outlinedIconButton(char32_t icon, const QString& text, const QString& objectName,
                                QWidget* parent);

struct OutlinedButtonSpec {
    char32_t icon = 0;
    QString text; // may be set later, by what the button shows
    QString objectName;
};

// Lays the two buttons into `column` as one row and returns them, left one first.
std::pair<QPushButton*, QPushButton*> addOutlinedButtonPair(QBoxLayout* column,
                                                            const OutlinedButtonSpec& first,
                                                            const OutlinedButtonSpec& second,
                                                            QWidget* parent);
