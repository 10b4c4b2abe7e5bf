#include "widgets/themed_label.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"

#include <QHash>
#include <QLabel>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// A wrapped label measures its text again for each width a layout asks about, and again after every
// polish or style event, which come many times while a page is made; a line with an emoji decodes the
// colour glyph at each measure (Qt keeps no advance for bitmap glyphs). The answers are kept for as long
// as everything they depend on is the same, and shared between labels that look alike: the rows of a
// list repeat the same lines (a class, a status).
struct LabelShape {
    QString text;
    QFont font;
    QMargins frame; // the style's frame and padding, and the label's own margins
    QSize minimum;
    QSize maximum;
    Qt::Alignment alignment;
    Qt::TextFormat format = Qt::PlainText;
    Qt::TextInteractionFlags interaction;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int frameWidth = 0;
    int margin = 0;
    int indent = -1;
    bool wrap = false;
    bool buddy = false;
    bool operator==(const LabelShape&) const = default;
};

enum class Asked { sizeHint, minimumSizeHint, heightForWidth };

struct Measure {
    LabelShape shape;
    Asked asked = Asked::sizeHint;
    int width = 0; // for a height for a width
    bool operator==(const Measure&) const = default;
};

size_t qHash(const Measure& measure, size_t seed = 0) {
    const LabelShape& shape = measure.shape;
    return qHashMulti(seed, shape.text, shape.font, shape.frame.left(), shape.frame.top(),
                      shape.frame.right(), shape.frame.bottom(), shape.maximum.width(), int(measure.asked),
                      measure.width);
}

// Bounded: dropped whole when full, as a page of rows repeats only a few dozen shapes.
QHash<Measure, QSize>& sharedMeasures() {
    static QHash<Measure, QSize> measures;
    if (measures.size() > 4000) measures.clear();
    return measures;
}

class WrappedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return measured(Asked::sizeHint); }
    QSize minimumSizeHint() const override { return measured(Asked::minimumSizeHint); }
    int heightForWidth(int width) const override { return measured(Asked::heightForWidth, width).height(); }

private:
    QSize measured(Asked asked, int width = 0) const {
        // The style sheets set fonts and padding when the label is polished: the measure is taken
        // for the label as it will look.
        ensurePolished();
        refresh();
        for (const Known& known : m_known)
            if (known.valid && known.asked == asked && known.width == width) return known.size;
        QHash<Measure, QSize>& shared = sharedMeasures();
        const Measure key{m_shape, asked, width};
        const auto found = shared.constFind(key);
        QSize size;
        if (found != shared.cend()) {
            size = *found;
        } else {
            switch (asked) {
            case Asked::sizeHint:
                size = QLabel::sizeHint();
                break;
            case Asked::minimumSizeHint:
                size = QLabel::minimumSizeHint();
                break;
            case Asked::heightForWidth:
                size = QSize(width, QLabel::heightForWidth(width));
                break;
            }
            shared.insert(key, size);
        }
        m_known[m_next] = {asked, width, size, true};
        m_next = (m_next + 1) % m_known.size();
        return size;
    }

    struct Known {
        Asked asked = Asked::sizeHint;
        int width = 0;
        QSize size;
        bool valid = false;
    };
    void refresh() const {
        const QRect inner = contentsRect();
        const QMargins frame(inner.left(), inner.top(), width() - inner.right() - 1,
                             height() - inner.bottom() - 1);
        const LabelShape now{text(),
                             font(),
                             frame,
                             minimumSize(),
                             maximumSize(),
                             alignment(),
                             textFormat(),
                             textInteractionFlags(),
                             layoutDirection(),
                             frameWidth(),
                             margin(),
                             indent(),
                             wordWrap(),
                             buddy() != nullptr};
        if (now == m_shape && m_started) return;
        m_shape = now;
        m_started = true;
        m_known.fill({});
    }

    mutable LabelShape m_shape;
    mutable bool m_started = false;
    mutable std::array<Known, 6> m_known{};
    mutable std::size_t m_next = 0;
};

// The text is plain text: what people typed shows as typed, "<b>x</b>" included. A caller that writes its own
// markup sets Qt::RichText on the label it gets.
QLabel* dressed(QLabel* label, const QFont& font, const QColor& colour) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    Style::textColour(label, colour);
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

QLabel* centredNote(const QString& text, const QString& objectName, TextStyle size, bool italic) {
    QFont font = AppTheme::font(size);
    font.setItalic(italic);
    QLabel* label = wrappedLabel(text, font, AppTheme::textGrey);
    label->setAlignment(Qt::AlignCenter);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}
