/*
 * Builds the card for one of the parent's meeting requests, all in its constructor. It shows a
 * title row with the educator's name and a status chip, then the note. Up to three parts follow,
 * each chosen from the request: a red box with the cancellation reason, a green box with the
 * meeting time, a calendar button and a reminder line, and a cancel button. The card only makes
 * the buttons. Their presses are handled through calendarButton and cancelButton, which stay null
 * where the part is left out.
 */
#include "screens/parent/parent_request_card.h"

#include "services/rules/meeting_requests.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Takes the colour by value, so only the returned copy gets the new alpha; 0.08 gives an 8% wash
// of the colour.
QColor tinted(QColor colour, qreal opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

// An icon beside a text, in one colour.
QHBoxLayout* iconLine(char32_t icon, QLabel* text, const QColor& colour, QWidget* parent) {
    // The icon is aligned to the top so it stays by the first line when the text wraps; the text
    // takes all spare width.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new UniversalIcon(IconData::material(icon), colour, 18, parent), 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

} // namespace

// The card starts with no child; the content is built first and handed over by setChild at the
// end.
ParentRequestCard::ParentRequestCard(const AppointmentRequest& request, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_request(request) {
    setObjectName(u"parentRequestCard"_s);
    setPadding(16);
    // The confirmed and canceled status colours are reused as the green and red of the boxes and
    // the cancel button.
    const QColor green = AppointmentStatusExt::color(AppointmentStatus::confirmed);
    const QColor red = AppointmentStatusExt::color(AppointmentStatus::canceled);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* title =
        wrappedLabel(u"Colloquio con "_s + request.educatorName,
                     AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, content);
    title->setObjectName(u"requestTitleLabel"_s);
    top->addWidget(title, 1);
    top->addWidget(new StatusChip(AppointmentStatusExt::displayName(request.status),
                                  AppointmentStatusExt::color(request.status), 0, 0.15, content),
                   0, Qt::AlignTop);
    column->addLayout(top);

    auto* note = wrappedLabel(u"Motivo: "_s + request.note, AppTheme::font(TextStyle::body),
                              AppTheme::textGrey, content);
    note->setObjectName(u"requestNoteLabel"_s);
    column->addWidget(note);

    // A reason that is absent or empty adds no box.
    if (request.cancellationReason && !request.cancellationReason->isEmpty()) {
        auto* box = new QWidget(content);
        box->setObjectName(u"requestReasonBox"_s);
        Style::surface(box, {.background = tinted(red, 0.08), .radius = 10});
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(10, 8, 10, 8);
        QFont italic = AppTheme::font(TextStyle::body);
        italic.setItalic(true);
        auto* reason =
            wrappedLabel(u"Motivo annullamento: "_s + *request.cancellationReason, italic, red, box);
        reason->setObjectName(u"requestReasonLabel"_s);
        inside->addLayout(iconLine(MaterialIcons::info_outline, reason, red, box));
        column->addWidget(box);
    }

    // The time label below dereferences scheduledDateTime, so this branch needs it set whenever
    // showsMeetingTime holds.
    if (meetings::showsMeetingTime(request)) {
        auto* box = new QWidget(content);
        box->setObjectName(u"requestMeetingBox"_s);
        Style::surface(box, {.background = tinted(green, 0.1), .radius = 12});
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(12, 10, 12, 10);
        inside->setSpacing(8);
        auto* when = wrappedLabel(u"Fissato per: "_s + meetings::meetingTimeText(*request.scheduledDateTime),
                                  AppTheme::font(TextStyle::body, QFont::Bold), green, box);
        when->setObjectName(u"requestMeetingTimeLabel"_s);
        inside->addLayout(iconLine(MaterialIcons::event, when, green, box));
        // Made only here, so calendarButton() is null unless the meeting box is shown; the card
        // connects nothing to it.
        m_calendar = new QPushButton(u"SALVA NEL CALENDARIO"_s, box);
        m_calendar->setObjectName(u"saveToCalendarButton"_s);
        m_calendar->setIcon(UniversalIcon::toIcon(MaterialIcons::calendar_today, QColor(Qt::white), 18));
        Style::button(m_calendar, ButtonVariant::primary, {.colour = green, .size = ButtonSize::compact});
        inside->addWidget(m_calendar);
        auto* reminder =
            wrappedLabel(u"Promemoria automatici App: 1 giorno prima, il giorno stesso e 5 min prima."_s,
                         AppTheme::font(TextStyle::caption), AppTheme::textGrey, box);
        inside->addLayout(
            iconLine(MaterialIcons::notifications, reminder, AppTheme::color(AppTheme::textGrey), box));
        column->addWidget(box);
    }

    // Added only when meetings::parentMayCancel allows it; otherwise m_cancel stays null.
    if (meetings::parentMayCancel(request)) {
        m_cancel = new QPushButton(u"Annulla Colloquio"_s, content);
        m_cancel->setObjectName(u"cancelRequestButton"_s);
        m_cancel->setIcon(UniversalIcon::toIcon(MaterialIcons::cancel, red, 18));
        Style::button(m_cancel, ButtonVariant::text, {.colour = red, .size = ButtonSize::compact});
        column->addWidget(m_cancel);
    }
    setChild(content);
}
