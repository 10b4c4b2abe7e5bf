#pragma once

// Pieces both calendar pages share: the white bar with the back arrow and the bold title, and the
// white strip that explains a list.

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace calendarview {

// The back arrow ("Indietro") calls `onBack`.
QWidget* pageBar(const QString& title, QWidget* parent, std::function<void()> onBack);
// An information icon beside `text`, on white.
QWidget* infoStrip(const QString& text, QWidget* parent = nullptr);
// A centred, wrapped text in `color` (loading failures and empty lists).
QWidget* centredText(const QString& text, const QColor& color, QWidget* parent = nullptr);

} // namespace calendarview
