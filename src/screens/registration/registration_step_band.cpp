/*
 * Builds the band as a grid with one column per step: a thin segment on top and a StepLabel button
 * under it. setCurrentStep stores the step and calls refresh, which restyles every segment and
 * label from m_current. A label's click emits stepTapped only for an index below m_current, and
 * refresh also disables every label that is not earlier. StepLabel paints its own wrapped text and
 * reports a height that depends on its width, so a long name wraps instead of widening the band.
 */
#include "screens/registration/registration_step_band.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
constexpr QRgb bandBlue = Palette::blue800;
// The list's size decides how many columns, segments and labels exist; a name's index is the step
// number used by setCurrentStep and stepTapped.
const QStringList stepNames{u"Genitore"_s, u"Fatturazione"_s, u"Bambino & Famiglia"_s};
// Shared by heightForWidth and paintEvent so the measured height matches the drawn text.
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

// A step name that wraps onto a second line in a narrow window and shows its "&" as written (a button
// label would take it for a shortcut marker). It draws its own text: the page's button style does not
// apply to it.
class StepLabel : public QPushButton {
public:
    StepLabel(const QString& text, QWidget* parent)
        : QPushButton(text, parent) {
        // QPushButton would turn the "&" in a name into a keyboard shortcut; clearing it keeps a
        // keypress from clicking the label, and paintEvent draws the "&" literally because
        // drawText gets no Qt::TextShowMnemonic.
        setShortcut(QKeySequence());
        // An ignored horizontal policy lets the column shrink below the one-line width;
        // height-for-width then gives a wrapped label more room.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The font changes the measured size, so updateGeometry makes the layout ask for sizeHint and
    // heightForWidth again.
    void setLook(const QColor& colour, bool current, bool done) {
        m_colour = colour;
        m_font = AppTheme::font(TextStyle::caption, current ? QFont::Bold : QFont::Medium);
        m_font.setUnderline(done);
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Wraps the text into the width inside a 1000-pixel-tall box and adds padding above and below,
    // so two lines of 15 px give 30 + 2 × 2 = 34.
    int heightForWidth(int width) const override {
        return QFontMetrics(m_font)
                   .boundingRect(QRect(0, 0, qMax(1, width), 1000), textFlags, text())
                   .height() +
               2 * padding;
    }
    // The one-line width, so a wide window keeps each name on a single line.
    QSize sizeHint() const override {
        const QFontMetrics metrics(m_font);
        return {metrics.horizontalAdvance(text()) + 2 * padding, metrics.height() + 2 * padding};
    }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(m_font).height() + 2 * padding}; }

protected:
    // The pages above do not all pass heights that depend on the width down to the band: the label asks
    // for the height of its wrapped text itself.
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        // Comparing first keeps an unchanged height from starting another layout pass.
        const int needed = heightForWidth(width());
        if (minimumHeight() != needed) setMinimumHeight(needed);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(m_font);
        painter.setPen(m_colour);
        painter.drawText(rect().adjusted(padding, padding, -padding, -padding), textFlags, text());
        // The focus ring is drawn here because this paintEvent replaces the button's own painting;
        // a disabled label cannot take focus, so only earlier steps show it.
        if (hasFocus()) {
            painter.setPen(QPen(AppTheme::color(Palette::withAlpha(Palette::white, 160)), 1));
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the 1-pixel pen inside the widget so the outline is not
            // clipped.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
    }

private:
    static constexpr int padding = 2;
    QColor m_colour = Qt::white;
    QFont m_font = AppTheme::font(TextStyle::caption);
};

} // namespace

RegistrationStepBand::RegistrationStepBand(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"registrationStepBand"_s);
    Style::surface(this, {.background = AppTheme::color(bandBlue)});
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < stepNames.size(); ++i) {
        auto* segment = new QFrame(this);
        segment->setFixedHeight(6);
        grid->addWidget(segment, 0, i);
        m_segments.append(segment);

        // For i = 2 this gives "3. Bambino & Famiglia".
        const QString text = QString::number(i + 1) + u". "_s + stepNames.at(i);
        auto* label = new StepLabel(text, this);
        label->setObjectName(u"stepLabel%1"_s.arg(i));
        label->setAccessibleName(text);
        // The test reads m_current at click time, so the same label stops emitting once the band
        // moves back to or before its step.
        connect(label, &QPushButton::clicked, this, [this, i] {
            if (i < m_current) Q_EMIT stepTapped(i);
        });
        grid->addWidget(label, 1, i);
        m_labels.append(label);
    }
    // Gives the band step 0's look before it is first shown.
    refresh();
}

void RegistrationStepBand::setCurrentStep(int step) {
    m_current = step;
    refresh();
}

void RegistrationStepBand::refresh() {
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool current = i == m_current;
        const bool done = i < m_current;
        QFrame* segment = m_segments.at(i);
        // Current and earlier segments are solid white; later ones are white at 30 % opacity.
        Style::surface(segment, {.background = current || done ? QColor(Qt::white)
                                                               : AppTheme::withOpacity(Palette::white, 0.3),
                                 .radius = 3});
        if (current) {
            // setGraphicsEffect deletes any effect already installed on the widget, so a new glow
            // on each refresh does not pile up.
            auto* glow = new QGraphicsDropShadowEffect(segment);
            glow->setColor(Qt::white);
            glow->setBlurRadius(12);
            glow->setOffset(0, 0);
            segment->setGraphicsEffect(glow);
        } else {
            segment->setGraphicsEffect(nullptr);
        }

        QPushButton* label = m_labels.at(i);
        // Only earlier steps can be tapped; the others are not buttons for the keyboard either.
        label->setEnabled(done);
        label->setCursor(done ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Three levels: full white for the current step, 0.9 for earlier steps and 0.45 for later
        // ones.
        const QColor colour = current ? QColor(Qt::white)
                              : done  ? AppTheme::withOpacity(Palette::white, 0.9)
                                      : AppTheme::withOpacity(Palette::white, 0.45);
        // The cast holds because the constructor creates every entry of m_labels as a StepLabel.
        static_cast<StepLabel*>(label)->setLook(colour, current, done);
    }
}
