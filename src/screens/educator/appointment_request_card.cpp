/*
 * Builds the card for one meeting request, laid out top to bottom. The top row shows an icon, the
 * parent's name, the child line and a status chip. Below come a note box, a red reason box when a
 * reason is present, the fixed meeting time when meetings::showsMeetingTime allows it, and the
 * action controls chosen by Actions. The card's green and red are the status colours of confirmed
 * and rejected, so buttons, reason box and time match the chip. Only the buttons for the chosen
 * Actions are created; the other members stay null.
 */
#include "screens/educator/appointment_request_card.h"

#include "services/rules/meeting_requests.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Rejected and canceled share the cancel icon, and so does any value the switch does not match.
char32_t statusIcon(AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::pending:
        return MaterialIcons::hourglass_empty;
    case AppointmentStatus::confirmed:
        return MaterialIcons::check_circle;
    case AppointmentStatus::rejected:
    case AppointmentStatus::canceled:
        break;
    }
    return MaterialIcons::cancel;
}

// A tinted box with a bold heading over a text.
QWidget* noteBox(const QString& heading, const QString& text, const QColor& fill, const QColor& textColour,
                 const QString& name, QWidget* parent) {
    // The text label is named after the box, e.g. "requestNoteBox" gives
    // "requestNoteBoxTextLabel".
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    Style::surface(box, {.background = fill, .radius = 12});
    auto* column = columnLayout(box, 4, {12, 10, 12, 10});
    column->addWidget(
        wrappedLabel(heading, AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textDark, box));
    auto* body = wrappedLabel(text, AppTheme::font(TextStyle::body), textColour, box);
    body->setObjectName(name + u"TextLabel"_s);
    column->addWidget(body);
    return box;
}

QPushButton* actionButton(const QString& text, char32_t icon, const QColor& iconColour, const QString& name,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // The icon is drawn at 18 pixels in the given colour, so one helper serves the outlined red
    // and the filled green button.
    button->setIcon(UniversalIcon::toIcon(icon, iconColour, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

AppointmentRequestCard::AppointmentRequestCard(const AppointmentRequest& request, Actions actions,
                                               QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_request(request) {
    setObjectName(u"appointmentRequestCard"_s);
    setPadding(16);
    const QColor green = AppointmentStatusExt::color(AppointmentStatus::confirmed);
    const QColor red = AppointmentStatusExt::color(AppointmentStatus::rejected);

    // The content widget is built without a parent and handed to the card by setChild at the end.
    auto* content = new QWidget;
    auto* column = columnLayout(content, 12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(
        new TintedIconCircle(MaterialIcons::person, AppTheme::color(AppTheme::primary), 40, content));
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* parentName = wrappedLabel(request.parentName, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                                    AppTheme::textDark);
    parentName->setObjectName(u"requestParentLabel"_s);
    who->addWidget(parentName);
    auto* child = wrappedLabel(u"Genitore di "_s + request.childName, AppTheme::font(TextStyle::body),
                               AppTheme::textGrey);
    child->setObjectName(u"requestChildLabel"_s);
    who->addWidget(child);
    // The name column takes the stretch, which pushes the status chip to the right edge, aligned
    // to the top.
    top->addLayout(who, 1);
    const QColor statusColour = AppointmentStatusExt::color(request.status);
    // The chip uses the status colour at 0.12 strength for its tint, with the status's own icon.
    top->addWidget(new StatusChip(AppointmentStatusExt::displayName(request.status), statusColour,
                                  statusIcon(request.status), 0.12, content),
                   0, Qt::AlignTop);
    column->addLayout(top);

    // An empty note still gets a box, showing "Nessun dettaglio fornito." instead of the text.
    column->addWidget(noteBox(u"Motivo richiesta:"_s,
                              request.note.isEmpty() ? u"Nessun dettaglio fornito."_s : request.note,
                              AppTheme::color(Palette::grey100), AppTheme::color(AppTheme::textDark),
                              u"requestNoteBox"_s, content));

    // The reason box appears only when the reason is present and not empty; its fill is the red at
    // alpha 0.08, with red text.
    if (request.cancellationReason && !request.cancellationReason->isEmpty()) {
        QColor tint = red;
        tint.setAlphaF(0.08);
        column->addWidget(noteBox(u"Motivo Annullamento / Rifiuto:"_s, *request.cancellationReason, tint, red,
                                  u"requestReasonBox"_s, content));
    }

    // scheduledDateTime is dereferenced only in this branch, so showsMeetingTime must be true only
    // when it holds a value.
    if (meetings::showsMeetingTime(request)) {
        auto* when = new QHBoxLayout;
        when->setSpacing(8);
        when->addWidget(
            new UniversalIcon(IconData::material(MaterialIcons::calendar_today), green, 18, content));
        auto* text = wrappedLabel(u"Fissato per: "_s + meetings::meetingTimeText(*request.scheduledDateTime),
                                  AppTheme::font(TextStyle::body, QFont::Bold), green, content);
        text->setObjectName(u"requestMeetingTimeLabel"_s);
        when->addWidget(text, 1);
        column->addLayout(when);
    }

    // Actions::none adds no controls, leaving all three button pointers null.
    if (actions == Actions::answer) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        m_reject = actionButton(u"Rifiuta"_s, MaterialIcons::close, red, u"rejectRequestButton"_s, content);
        Style::button(m_reject, ButtonVariant::outlined, {.colour = red, .size = ButtonSize::compact});
        // The confirm icon is white because it sits on the filled green button.
        m_confirm = actionButton(u"Conferma"_s, MaterialIcons::check, QColor(Qt::white),
                                 u"confirmRequestButton"_s, content);
        Style::button(m_confirm, ButtonVariant::primary, {.colour = green, .size = ButtonSize::compact});
        // A stretch of 1 each gives the two buttons equal halves of the row.
        row->addWidget(m_reject, 1);
        row->addWidget(m_confirm, 1);
        column->addLayout(row);
    } else if (actions == Actions::cancel) {
        // The cancel action is a single red text button with no icon.
        m_cancel = new QPushButton(u"Annulla Colloquio"_s, content);
        m_cancel->setObjectName(u"cancelMeetingButton"_s);
        m_cancel->setCursor(Qt::PointingHandCursor);
        Style::button(m_cancel, ButtonVariant::text, {.colour = red, .size = ButtonSize::compact});
        column->addWidget(m_cancel);
    }
    setChild(content);
}
