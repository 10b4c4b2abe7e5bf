#pragma once

// The small marks of the board's and the archive's cards: coloured pills (audience, returns) and the
// tinted badge of a document's type.

#include "models/school_class.h"
#include "models/school_document.h"
#include "models/target_audience.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;
class TintedIconCircle;

namespace board {

// Text in `colour` on the same colour at 10 %.
QLabel* pill(const QString& text, const QColor& colour, QWidget* parent = nullptr);
QLabel* pill(const QString& text, const QColor& colour, const QColor& background, QWidget* parent = nullptr);
// The audience's pill: educators orange, parents blue, a known class in its colour, everyone grey.
QLabel* audiencePill(TargetAudience audience, const std::optional<QString>& classId,
                     const QList<SchoolClass>& classes, QWidget* parent = nullptr);
// A PDF (red), text document (blue) or plain file (grey) icon on a tinted rounded square.
TintedIconCircle* documentTypeBadge(const QString& fileType, QWidget* parent = nullptr);

// A document's title and its "Caricato il: … • Da: …" line, stacked, for a card's text column.
// "Caricato il: <day>", with " • Da: <author>" when the author is known.
QString uploadLine(const SchoolDocument& document);
QVBoxLayout* documentTexts(const SchoolDocument& document, int spacing, QWidget* parent);

} // namespace board
