#pragma once

// Pieces both calendar pages share: the white strip that explains a list.

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace calendarView {

// An information icon beside `text`, on white.
QWidget* infoStrip(const QString& text, QWidget* parent = nullptr);

} // namespace calendarView
