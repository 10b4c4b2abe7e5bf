#pragma once

// Pieces both calendar pages share: the white strip that explains a list, and centred texts.

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace calendarView {

// An information icon beside `text`, on white.
QWidget* infoStrip(const QString& text, QWidget* parent = nullptr);
// A centred, wrapped text in `color` (loading failures and empty lists).
QWidget* centredText(const QString& text, const QColor& color, QWidget* parent = nullptr);

} // namespace calendarView
