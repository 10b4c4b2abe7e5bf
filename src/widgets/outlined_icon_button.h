#pragma once

// An outlined button with a primary-coloured icon before its text ("Foto", "Presenza").

#include <QString>

class QPushButton;
class QWidget;

QPushButton* outlinedIconButton(char32_t icon, const QString& text, const QString& objectName,
                                QWidget* parent);
