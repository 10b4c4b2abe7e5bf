#pragma once

// The usual caption or heading: a label in a given font and text colour. The colour goes in the label's
// palette (`Style::textColour`): a style sheet of its own would cost every label a style of its own.

#include "theme/text_style.h"

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QString>

class QLabel;
class QWidget;

QLabel* themedLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent = nullptr);
QLabel* themedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

// The same, breaking long text over several lines.
QLabel* wrappedLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent = nullptr);
QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

// A list's quiet line (nothing yet, nothing found): grey text, wrapped and centred, named for tests; in the
// body size, or the larger body size where it stands in for a whole board or page.
QLabel* centredNote(const QString& text, const QString& objectName = {}, TextStyle size = TextStyle::body,
                    bool italic = false);

// Qt::white and friends would quietly turn into a tiny, transparent QRgb: spell them as QColor(Qt::white).
QLabel* themedLabel(const QString&, const QFont&, Qt::GlobalColor, QWidget* = nullptr) = delete;
QLabel* wrappedLabel(const QString&, const QFont&, Qt::GlobalColor, QWidget* = nullptr) = delete;
