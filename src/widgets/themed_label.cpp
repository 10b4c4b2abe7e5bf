#include "widgets/themed_label.h"

#include "theme/app_theme.h"

#include <QLabel>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// A wrapped label measures its text again for each width a layout asks about, and again after every
// polish or style event, which come many times while a page is made; a line with an emoji decodes the
// colour glyph at each measure. The answers are kept for as long as everything they depend on is the
// same.
class WrappedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override {
        refresh();
        if (!m_sizeHint.isValid()) m_sizeHint = QLabel::sizeHint();
        return m_sizeHint;
    }
    QSize minimumSizeHint() const override {
        refresh();
        if (!m_minimumSizeHint.isValid()) m_minimumSizeHint = QLabel::minimumSizeHint();
        return m_minimumSizeHint;
    }
    int heightForWidth(int width) const override {
        refresh();
        for (const Measure& known : m_known)
            if (known.width == width && known.width >= 0) return known.height;
        const int height = QLabel::heightForWidth(width);
        m_known[m_next] = {width, height};
        m_next = (m_next + 1) % m_known.size();
        return height;
    }

private:
    struct Measure {
        int width = -1;
        int height = -1;
    };
    // What the measures depend on.
    struct Shape {
        QString text;
        QFont font;
        QMargins frame; // the style's frame and padding, and the label's own margins
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::PlainText;
        Qt::TextInteractionFlags interaction;
        int margin = 0;
        int indent = -1;
        bool wrap = false;
        bool valid = false;
        bool operator==(const Shape&) const = default;
    };
    void refresh() const {
        const QRect inner = contentsRect();
        const QMargins frame(inner.left(), inner.top(), width() - inner.right() - 1,
                             height() - inner.bottom() - 1);
        const Shape now{text(),   font(),   frame,      alignment(), textFormat(), textInteractionFlags(),
                        margin(), indent(), wordWrap(), true};
        if (now == m_shape) return;
        m_shape = now;
        m_known.fill({});
        m_sizeHint = {};
        m_minimumSizeHint = {};
    }

    mutable Shape m_shape;
    mutable QSize m_sizeHint;
    mutable QSize m_minimumSizeHint;
    mutable std::array<Measure, 4> m_known{};
    mutable std::size_t m_next = 0;
};

// The text is plain text: what people typed shows as typed, "<b>x</b>" included. A caller that writes its own
// markup sets Qt::RichText on the label it gets.
QLabel* dressed(QLabel* label, const QFont& font, const QColor& colour) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(u"color: %1;"_s.arg(AppTheme::css(colour)));
    return label;
}

} // namespace

QLabel* themedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    return dressed(new QLabel(text, parent), font, colour);
}

QLabel* themedLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent) {
    // fromRgba: QColor(QRgb) would drop the alpha.
    return themedLabel(text, font, QColor::fromRgba(colour), parent);
}

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    QLabel* label = dressed(new WrappedLabel(text, parent), font, colour);
    label->setWordWrap(true);
    return label;
}

QLabel* wrappedLabel(const QString& text, const QFont& font, QRgb colour, QWidget* parent) {
    return wrappedLabel(text, font, QColor::fromRgba(colour), parent);
}
