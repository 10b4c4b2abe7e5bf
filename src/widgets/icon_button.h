#pragma once

// A borderless button that shows one Material icon: its label is its tooltip and its accessible name, so a
// screen reader names what the picture shows. And the outlined button with an icon and a text.

#include <QColor>
#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

QToolButton* iconButton(char32_t icon, const QString& label, const QColor& colour, int size, QWidget* parent);

// An outlined button with a primary-coloured icon before its text ("Foto", "Presenza").
QPushButton* outlinedIconButton(char32_t icon, const QString& text, const QString& objectName,
                                QWidget* parent);
