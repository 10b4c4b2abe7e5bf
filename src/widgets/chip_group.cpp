/*
 * Chip is a checkable pill button that paints its own fill, outline, icon or check mark, and text.
 * ChipGroup puts chips in a flow layout, keeps them in the order they were added and reacts to
 * each chip's toggled signal. In Choice mode, checking a chip unchecks the others, and unless
 * empty selection is allowed an unchecked chip is checked again; Filter mode lets every toggle
 * through. m_updating mutes the group's reaction while it changes chips itself.
 */
#include "widgets/chip_group.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/flow_layout.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {
// The corners use half of this height, so every chip is a full pill.
constexpr int kHeight = 34;
// Horizontal padding on each side of the content.
constexpr int kPadding = 14;
// An icon takes this square plus a 4 px gap before the text.
constexpr int kIconSize = 18;
} // namespace

Chip::Chip(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(AppTheme::color(AppTheme::primary)) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTheme::font(14, QFont::Medium));
    // The check mark changes the width.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

void Chip::setIconData(const IconData& icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void Chip::setSelectedColor(const QColor& color) {
    // An invalid colour, which is addChip's default, keeps the theme's primary colour.
    if (color.isValid()) m_selected = color;
    update();
}

QSize Chip::sizeHint() const {
    const QFontMetrics fm(font());
    // For example, text 60 px wide gives 88 px; with an icon or a check mark it gives 110 px.
    int width = 2 * kPadding + fm.horizontalAdvance(text());
    // A selected chip without its own icon shows a check mark.
    if (!m_icon.isNull() || isChecked()) width += kIconSize + 4;
    return {width, kHeight};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const bool on = isChecked();
    QColor fill = on ? m_selected : QColor(Qt::white);
    // A disabled chip's fill is drawn at half opacity.
    if (!isEnabled()) fill.setAlphaF(0.5f);
    p.fillPath(path, fill);
    if (!on) p.strokePath(path, QPen(AppTheme::color(AppTheme::divider), 1));
    // A dark overlay for focus or hover, stronger on a selected chip.
    if (hasFocus() || underMouse()) p.fillPath(path, QColor(0, 0, 0, on ? 20 : 10));

    const QColor fg = on ? QColor(Qt::white) : AppTheme::color(AppTheme::textDark);
    qreal x = kPadding;
    const IconData icon =
        !m_icon.isNull() ? m_icon : (on ? IconData::material(MaterialIcons::check) : IconData{});
    if (!icon.isNull()) {
        UniversalIcon::paint(p, QRectF(x - 2, (height() - kIconSize) / 2.0, kIconSize, kIconSize), icon,
                             on || m_icon.isEmoji() ? fg : m_selected);
        x += kIconSize + 4;
    }
    p.setPen(fg);
    p.setFont(font());
    // The text box starts after any icon and stops 2 px inside the right padding.
    p.drawText(QRectF(x, 0, width() - x - kPadding + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

ChipGroup::ChipGroup(Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_layout(new FlowLayout(this)) {}

Chip* ChipGroup::addChip(const QString& text, const QVariant& value, const IconData& icon,
                         const QColor& selectedColor) {
    auto* chip = new Chip(text, this);
    chip->setValue(value);
    chip->setIconData(icon);
    chip->setSelectedColor(selectedColor);
    m_layout->addWidget(chip);
    m_chips << chip;
    connect(chip, &Chip::toggled, this, [this, chip](bool checked) { onToggled(chip, checked); });
    return chip;
}

void ChipGroup::clear() {
    for (Chip* chip : std::as_const(m_chips))
        delete chip;
    // Empties the list so it holds no deleted pointers.
    m_chips.clear();
}

Chip* ChipGroup::chipFor(const QVariant& value) const {
    for (Chip* chip : m_chips) {
        if (chip->value() == value) return chip;
    }
    return nullptr;
}

void ChipGroup::onToggled(Chip* chip, bool checked) {
    // Ignores the toggles that the group itself causes below and in the setters.
    if (m_updating) return;
    if (m_mode == Mode::Choice) {
        m_updating = true;
        if (checked) {
            for (Chip* other : std::as_const(m_chips)) {
                // Each of these unchecks re-enters onToggled and returns early because m_updating
                // is set.
                if (other != chip) other->setChecked(false);
            }
        } else if (!m_allowEmpty) {
            // No selectionChanged is emitted, because the selection ends up as it was.
            chip->setChecked(true); // a choice stays chosen
            m_updating = false;
            return;
        }
        m_updating = false;
    }
    Q_EMIT selectionChanged();
}

QVariant ChipGroup::selectedValue() const {
    for (Chip* chip : m_chips) {
        // Returns the first checked chip, in the order chips were added.
        if (chip->isChecked()) return chip->value();
    }
    return {};
}

QVariantList ChipGroup::selectedValues() const {
    QVariantList values;
    for (Chip* chip : m_chips) {
        if (chip->isChecked()) values << chip->value();
    }
    return values;
}

void ChipGroup::setSelectedValue(const QVariant& value) {
    m_updating = true;
    for (Chip* chip : std::as_const(m_chips))
        chip->setChecked(value.isValid() && chip->value() == value);
    m_updating = false;
    Q_EMIT selectionChanged();
}

void ChipGroup::setSelectedValues(const QVariantList& values) {
    m_updating = true;
    for (Chip* chip : std::as_const(m_chips))
        chip->setChecked(values.contains(chip->value()));
    m_updating = false;
    Q_EMIT selectionChanged();
}
