#pragma once

// The body of a hand-laid dialog: its margins and a heading of an icon and the title (also the window
// title, which names the dialog for screen readers). The dialog's controls go into the column returned.

#include <QColor>
#include <QString>

class QVBoxLayout;
class QWidget;

QVBoxLayout* dialogColumn(QWidget* dialog, char32_t icon, const QColor& iconColour, const QString& title);
