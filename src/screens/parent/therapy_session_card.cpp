/*
 * Builds a card for one therapy session on a light teal wash. It shows the child's name with a
 * status chip, the local date and time, and any notes. For a scheduled session only, it adds the
 * presence and absence buttons. The card makes those buttons without connecting them, and
 * setAnswering turns both off or on together.
 */
#include "screens/parent/therapy_session_card.h"

#include "services/rules/therapy_sessions.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/italian_date.h"
#include "widgets/box_layouts.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TherapySessionCard::TherapySessionCard(const TherapyAppointment& session, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_session(session) {
    setObjectName(u"therapySessionCard"_s);
    setPadding(16);
    // The teal marks the icon, and its 8% wash fills the card behind the content.
    QColor teal = AppTheme::color(Palette::teal500);
    QColor wash = teal;
    wash.setAlphaF(0.08);
    setFillColor(wash);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new UniversalIcon(IconData::material(MaterialIcons::medical_services), teal, 22, content));
    auto* child = wrappedLabel(session.childName, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                               AppTheme::textDark, content);
    child->setObjectName(u"therapyChildLabel"_s);
    top->addWidget(child, 1);
    top->addWidget(new StatusChip(TherapyStatusExt::displayName(session.status),
                                  therapy::statusColour(session.status), 0, 0.2, content));
    column->addLayout(top);

    auto* when = new QHBoxLayout;
    when->setSpacing(8);
    when->addWidget(new UniversalIcon(IconData::material(MaterialIcons::calendar_today),
                                      AppTheme::color(AppTheme::textGrey), 16, content));
    // The stored time is converted to local time before the Italian date text is formatted.
    auto* date = wrappedLabel(
        ItalianDate::format(session.scheduledDateTime.toLocalTime(), u"EEEE d MMMM yyyy - HH:mm"_s),
        AppTheme::font(TextStyle::body), AppTheme::textDark, content);
    date->setObjectName(u"therapyDateLabel"_s);
    when->addWidget(date, 1);
    column->addLayout(when);

    // Empty notes add no line.
    if (!session.notes.isEmpty()) {
        QFont italic = AppTheme::font(TextStyle::body);
        italic.setItalic(true);
        auto* notes = wrappedLabel(u"Note: "_s + session.notes, italic, AppTheme::textGrey, content);
        notes->setObjectName(u"therapyNotesLabel"_s);
        column->addWidget(notes);
    }

    // Any other status leaves m_present and m_absent null.
    if (session.status == TherapyStatus::scheduled) {
        // The buttons take the colours of the statuses they report.
        const QColor green = therapy::statusColour(TherapyStatus::present);
        const QColor red = therapy::statusColour(TherapyStatus::absent);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        m_present = new QPushButton(u"Conferma Presenza"_s, content);
        m_present->setObjectName(u"therapyPresentButton"_s);
        m_present->setIcon(UniversalIcon::toIcon(MaterialIcons::check, QColor(Qt::white), 18));
        Style::button(m_present, ButtonVariant::primary, {.colour = green, .size = ButtonSize::compact});
        m_absent = new QPushButton(u"Segnala Assenza"_s, content);
        m_absent->setObjectName(u"therapyAbsentButton"_s);
        m_absent->setIcon(UniversalIcon::toIcon(MaterialIcons::cancel, red, 18));
        Style::button(m_absent, ButtonVariant::outlined, {.colour = red, .size = ButtonSize::compact});
        // Equal stretch gives each button half the row.
        row->addWidget(m_present, 1);
        row->addWidget(m_absent, 1);
        column->addLayout(row);
    }
    setChild(content);
}

// Null buttons are skipped, so this can be called on a card of any status.
void TherapySessionCard::setAnswering(bool answering) {
    for (QPushButton* button : {m_present, m_absent})
        if (button) button->setEnabled(!answering);
}
