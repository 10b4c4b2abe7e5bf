#include "widgets/themed_label.h"

#include "theme/app_theme.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// The text is plain text: what people typed shows as typed, "<b>x</b>" included. A caller that writes its own
// markup sets Qt::RichText on the label it gets.
QLabel* themedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(colour)));
    return label;
}

QLabel* themedLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent) {
    // fromRgba: QColor(QRgb) would drop the alpha.
    return themedLabel(text, font, QColor::fromRgba(colour), parent);
}

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    QLabel* label = themedLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* wrappedLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent) {
    return wrappedLabel(text, font, QColor::fromRgba(colour), parent);
}
