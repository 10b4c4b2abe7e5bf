/*
 * Lays out a previous chevron, a label and a next chevron, and turns each chevron's click into
 * `stepped` with -1 or 1. The row keeps no position of its own, so the caller must answer
 * `stepped` by changing its own state and calling setText. monthSwitchRow only supplies the
 * month's object names and tooltips.
 */
#include "widgets/step_switch_row.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_button.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

StepSwitchRow::StepSwitchRow(const SwitchNames& names, const SwitchLook& look, QWidget* parent)
    : QWidget(parent) {
    const QColor colour = AppTheme::color(AppTheme::textDark);
    m_previous = iconButton(MaterialIcons::chevron_left, names.previousTip, colour, look.chevronSize, this);
    m_previous->setObjectName(names.previous);
    m_label = themedLabel(QString(), AppTheme::font(look.text, look.weight), AppTheme::textDark, this);
    m_label->setObjectName(names.label);
    m_next = iconButton(MaterialIcons::chevron_right, names.nextTip, colour, look.chevronSize, this);
    m_next->setObjectName(names.next);

    // A compact row uses a spacing of 4 so the chevrons sit close to the text.
    QHBoxLayout* row = look.compact ? rowLayout(this, 4) : rowLayout(this, -1);
    row->addWidget(m_previous);
    if (look.icon) {
        // The glyph and the text stay together, centred between the chevrons.
        row->addStretch(1);
        row->addWidget(
            new UniversalIcon(IconData::material(*look.icon), AppTheme::color(AppTheme::primary), 20, this));
        row->addWidget(m_label);
        row->addStretch(1);
    } else if (look.compact) {
        row->addWidget(m_label);
    } else {
        m_label->setAlignment(Qt::AlignCenter);
        // Stretch factor 1 gives the label all the spare width, which pushes the chevrons to the
        // row's two ends; centring keeps the text in the middle.
        row->addWidget(m_label, 1);
    }
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { Q_EMIT stepped(1); });
}

void StepSwitchRow::setText(const QString& text) {
    m_label->setText(text);
    // Keeps the spoken name in step with the shown text, so a screen reader announces the current
    // step rather than an earlier one.
    m_label->setAccessibleName(text);
}

QString StepSwitchRow::text() const {
    return m_label->text();
}

StepSwitchRow* monthSwitchRow(const QString& labelName, const SwitchLook& look, QWidget* parent) {
    // Only the label's object name comes from the caller; the button names and tips are the same
    // for every month switch.
    auto* row = new StepSwitchRow({.previous = u"previousMonthButton"_s,
                                   .previousTip = u"Mese precedente"_s,
                                   .next = u"nextMonthButton"_s,
                                   .nextTip = u"Mese successivo"_s,
                                   .label = labelName},
                                  look, parent);
    row->setObjectName(u"monthSwitchRow"_s);
    return row;
}
