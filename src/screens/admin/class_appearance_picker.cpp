/*
 * Lays out flowing rows of checkable colour circles and icon tiles for choosing a class's look.
 * Each button's click calls setColour or setIcon, which store the value, run refresh to re-check
 * every button against the current colour and icon, and emit changed. refresh also passes the
 * current colour to every icon tile as its accent, so the chosen tile is tinted in the chosen
 * colour. Buttons are appended in the order of classColorChoices() and classIconChoices(), and
 * refresh pairs each button with its choice by that index.
 */
#include "screens/admin/class_appearance_picker.h"

#include "theme/app_theme.h"
#include "theme/class_choices.h"
#include "theme/material_icons.h"
#include "theme/palette.h"
#include "widgets/box_layouts.h"
#include "widgets/flow_layout.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used as both spacings of the two flows and as the spacing of the outer column.
constexpr int gap = 12;

// Names for screen readers, in the order of the choices.
const QStringList& colourNames() {
    // Paired with classColorChoices() by index; value(i) gives an empty name to any choice past
    // the end of this list.
    static const QStringList names{u"Azzurro"_s,   u"Verde acqua"_s,     u"Verde"_s,  u"Verde chiaro"_s,
                                   u"Arancione"_s, u"Arancione scuro"_s, u"Rosso"_s,  u"Rosa"_s,
                                   u"Viola"_s,     u"Viola scuro"_s,     u"Indaco"_s, u"Blu"_s};
    return names;
}
const QStringList& materialIconNames() {
    // Looked up by the choice's index in classIconChoices(); emoji choices do not use it.
    static const QStringList names{u"Stella"_s, u"Zampa"_s,      u"Faccina"_s,     u"Razzo"_s,
                                   u"Nota"_s,   u"Pennello"_s,   u"Pallone"_s,     u"Castello"_s,
                                   u"Sole"_s,   u"Ombrellone"_s, u"Barca a vela"_s};
    return names;
}

// A 40 × 40 filled circle; the selected one has a dark ring and a white check mark.
class ColourCircle : public QAbstractButton {
public:
    ColourCircle(const QColor& colour, const QString& name, QWidget* parent)
        : QAbstractButton(parent)
        , m_colour(colour) {
        setCheckable(true);
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    // The fill is inset by 1.5 pixels so the 3-pixel ring of a checked circle stays inside the
    // 40-pixel box. The dotted focus ring is drawn last, 0.5 pixels in, over the edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_colour);
        if (isChecked())
            p.setPen(QPen(AppTheme::withOpacity(Palette::black, 0.54), 3));
        else
            p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        // The check mark fills the middle 22 × 22 pixels, 9 pixels in from each side.
        if (isChecked())
            UniversalIcon::paint(p, QRectF(rect()).adjusted(9, 9, -9, -9),
                                 IconData::material(MaterialIcons::check), Qt::white);
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::color(AppTheme::primary), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    QColor m_colour;
};

// A rounded tile with one glyph: tinted and framed in the selected colour when chosen, grey otherwise.
class IconTile : public QAbstractButton {
public:
    IconTile(const IconDescriptor& icon, const QString& name, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(IconData::from(icon)) {
        setCheckable(true);
        setFixedSize(52, 52);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        setToolTip(name);
    }
    // The tile has no link to the picker; refresh pushes the chosen colour here, and update
    // repaints with it.
    void setAccent(const QColor& accent) {
        m_accent = accent;
        update();
    }

protected:
    // A checked tile gets a 20% accent fill and a 2-pixel accent frame. An unchecked one is grey
    // and shows the dotted focus frame only when focused, so a checked tile shows no focus
    // outline.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            QColor fill = m_accent;
            fill.setAlphaF(0.2f);
            p.setBrush(fill);
            p.setPen(QPen(m_accent, 2));
        } else {
            p.setBrush(AppTheme::color(Palette::grey100));
            p.setPen(hasFocus() ? QPen(AppTheme::color(AppTheme::primary), 1, Qt::DotLine) : QPen(Qt::NoPen));
        }
        p.drawRoundedRect(box, 12, 12);
        const QColor ink = isChecked() ? m_accent : AppTheme::color(Palette::grey500);
        // The box is 50 pixels wide after its 1-pixel inset; 12 more on each side leaves a
        // 26-pixel glyph.
        UniversalIcon::paint(p, box.adjusted(12, 12, -12, -12), m_icon, ink);
    }

private:
    IconData m_icon;
    QColor m_accent;
};

QLabel* pickerHeading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
}

} // namespace

ClassAppearancePicker::ClassAppearancePicker(const QColor& colour, const IconDescriptor& icon,
                                             QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_icon(icon) {
    auto* column = columnLayout(this, gap);

    column->addWidget(pickerHeading(u"Scegli il Colore:"_s, this));
    auto* colours = new QWidget(this);
    auto* colourFlow = new FlowLayout(colours, gap, gap);
    colourFlow->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < classColorChoices().size(); ++i) {
        const QColor choice = classColorChoices().at(i);
        auto* circle = new ColourCircle(choice, colourNames().value(i), colours);
        circle->setObjectName(u"colourChoice"_s);
        // The choice is captured by value, so each circle sets its own colour. A click first
        // toggles the button's own check; refresh then sets it back to match m_colour, so clicking
        // the checked circle leaves it checked and still emits changed.
        connect(circle, &QAbstractButton::clicked, this, [this, choice] { setColour(choice); });
        colourFlow->addWidget(circle);
        m_colours.append(circle);
    }
    column->addWidget(colours);

    column->addSpacing(8);
    column->addWidget(pickerHeading(u"Scegli l'Icona:"_s, this));
    auto* icons = new QWidget(this);
    auto* iconFlow = new FlowLayout(icons, gap, gap);
    iconFlow->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < classIconChoices().size(); ++i) {
        const IconDescriptor choice = classIconChoices().at(i);
        // Emoji choices are spoken as their own glyph; the others take the name at the same index.
        const QString name = choice.isEmoji() ? IconData::from(choice).glyph() : materialIconNames().value(i);
        auto* tile = new IconTile(choice, name, icons);
        tile->setObjectName(u"iconChoice"_s);
        connect(tile, &QAbstractButton::clicked, this, [this, choice] { setIcon(choice); });
        iconFlow->addWidget(tile);
        m_icons.append(tile);
    }
    column->addWidget(icons);
    // Marks the initial colour and icon and gives every tile its accent before any click.
    refresh();
}

void ClassAppearancePicker::setColour(const QColor& colour) {
    m_colour = colour;
    refresh();
    // Emitted after refresh, so a listener sees the buttons already marked for the new value. It
    // is emitted even when the value did not change.
    Q_EMIT changed();
}

void ClassAppearancePicker::setIcon(const IconDescriptor& icon) {
    m_icon = icon;
    refresh();
    Q_EMIT changed();
}

void ClassAppearancePicker::refresh() {
    for (qsizetype i = 0; i < m_colours.size(); ++i)
        m_colours.at(i)->setChecked(classColorChoices().at(i).rgba() == m_colour.rgba());
    for (qsizetype i = 0; i < m_icons.size(); ++i) {
        // The cast holds because the constructor appends only IconTile objects to m_icons.
        auto* tile = static_cast<IconTile*>(m_icons.at(i));
        // Only the code point is compared, so two descriptors with the same code point count as
        // the same icon.
        tile->setChecked(classIconChoices().at(i).codePoint == m_icon.codePoint);
        tile->setAccent(m_colour);
    }
}
