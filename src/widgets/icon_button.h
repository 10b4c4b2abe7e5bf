#pragma once

// A borderless button that shows one Material icon: its label is its tooltip and its accessible name, so a
// screen reader names what the picture shows.

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

QToolButton* iconButton(char32_t icon, const QString& label, const QColor& colour, int size, QWidget* parent);
