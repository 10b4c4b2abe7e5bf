/*
 * Builds a meeting request's card in one of two shapes. Each factory makes the card through the
 * private constructor, which only copies the request and makes a content widget with no parent.
 * The factory then fills that widget's column with addEducatorContent or addParentContent, and
 * only afterwards hands it to the card with setChild. The two fill methods share the file's
 * helpers for tinted boxes, icon lines and icon buttons. They store the buttons they make in the
 * card's fields, and any button a card does not get stays null. Which boxes appear depends on the
 * request: a cancellation reason, a meeting time and, for the parent, meetings::parentMayCancel.
 */
#include "screens/shared/meetings/meeting_request_card.h"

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

// Takes the colour by value and changes only its alpha, so the caller's colour is untouched; at
// 0.08 an opaque red keeps its hue at about 20 of 255 opacity.
QColor tinted(QColor colour, qreal opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

// Picks the chip's icon from the state: an hourglass while pending and a check once confirmed.
// Rejected, canceled and any value outside the enum leave the switch by break and get the cancel
// mark from the final return.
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

// A rounded tinted box with its own padded column.
QVBoxLayout* tintedBox(QVBoxLayout* into, const QString& name, const QColor& fill, int radius,
                       QMargins padding, int spacing, QWidget* parent) {
    // The box is a child of parent and is added to the caller's column; the column returned is the
    // box's own, so whatever the caller adds lands inside the tint. The name given becomes the
    // box's object name, e.g. "requestReasonBox".
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    Style::surface(box, {.background = fill, .radius = radius});
    into->addWidget(box);
    return columnLayout(box, spacing, padding);
}

// An icon beside a text, in one colour.
void addIconLine(QVBoxLayout* into, char32_t icon, QLabel* text, const QColor& colour, QWidget* parent) {
    // The row has no widget of its own; into->addLayout takes it over. The 18 px icon is pinned to
    // the top so it stays beside the first line when the text wraps, while the text takes the
    // row's spare width (stretch 1).
    auto* row = rowLayout(nullptr, 8);
    row->addWidget(new UniversalIcon(IconData::material(icon), colour, 18, parent), 0, Qt::AlignTop);
    row->addWidget(text, 1);
    into->addLayout(row);
}

// Makes a button with an 18 px icon in the given colour; its look is left to the caller, which
// follows with Style::button.
QPushButton* iconButton(const QString& text, char32_t icon, const QColor& iconColour, const QString& name,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(icon, iconColour, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Reads scheduledDateTime without testing it, so both callers reach this only inside a
// meetings::showsMeetingTime branch.
QString meetingTime(const AppointmentRequest& request) {
    return u"Fissato per: "_s + meetings::meetingTimeText(*request.scheduledDateTime);
}

// An absent reason and an empty one both count as none, so an empty string draws no reason box.
bool hasCancellationReason(const AppointmentRequest& request) {
    return request.cancellationReason && !request.cancellationReason->isEmpty();
}

} // namespace

// The constructor is private, so only the two factories make cards. m_content gets no parent here;
// a factory fills its column and only then gives it to the card with setChild.
MeetingRequestCard::MeetingRequestCard(const AppointmentRequest& request, const QString& objectName,
                                       QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_request(request)
    , m_content(new QWidget) {
    setObjectName(objectName);
    setPadding(16);
}

MeetingRequestCard* MeetingRequestCard::forEducator(const AppointmentRequest& request,
                                                    EducatorActions actions, QWidget* parent) {
    // The educator's column is spaced 12. The actions decide which buttons addEducatorContent
    // adds, and so which button accessors return non-null.
    auto* card = new MeetingRequestCard(request, u"appointmentRequestCard"_s, parent);
    card->addEducatorContent(columnLayout(card->m_content, 12), actions);
    card->setChild(card->m_content);
    return card;
}

MeetingRequestCard* MeetingRequestCard::forParent(const AppointmentRequest& request, QWidget* parent) {
    auto* card = new MeetingRequestCard(request, u"parentRequestCard"_s, parent);
    // The parent's column is spaced 10, the same as the top row that addParentContent makes.
    card->addParentContent(columnLayout(card->m_content, 10));
    card->setChild(card->m_content);
    return card;
}

void MeetingRequestCard::addEducatorContent(QVBoxLayout* column, EducatorActions actions) {
    const AppointmentRequest& request = m_request;
    QWidget* content = m_content;
    // Green and red are the confirmed and rejected states' colours, so the buttons and the reason
    // box match those states' chips.
    const QColor green = AppointmentStatusExt::color(AppointmentStatus::confirmed);
    const QColor red = AppointmentStatusExt::color(AppointmentStatus::rejected);

    // The top row holds the avatar circle, then the parent's name over "Genitore di" plus the
    // child's name, 2 px apart, then the status chip. The chip is pinned to the top so it stays
    // level with the name when the names wrap.
    auto* top = rowLayout(nullptr, 12);
    top->addWidget(
        new TintedIconCircle(MaterialIcons::person, AppTheme::color(AppTheme::primary), 40, content));
    auto* who = columnLayout(nullptr, 2);
    auto* parentName = wrappedLabel(request.parentName, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                                    AppTheme::textDark);
    parentName->setObjectName(u"requestParentLabel"_s);
    who->addWidget(parentName);
    auto* child = wrappedLabel(u"Genitore di "_s + request.childName, AppTheme::font(TextStyle::body),
                               AppTheme::textGrey);
    child->setObjectName(u"requestChildLabel"_s);
    who->addWidget(child);
    top->addLayout(who, 1);
    top->addWidget(new StatusChip(AppointmentStatusExt::displayName(request.status),
                                  AppointmentStatusExt::color(request.status), statusIcon(request.status),
                                  0.12, content),
                   0, Qt::AlignTop);
    column->addLayout(top);

    // A tinted box with a bold heading over a text.
    const auto noteBox = [&](const QString& heading, const QString& text, const QColor& fill,
                             const QColor& textColour, const QString& name) {
        // Captures column and content by reference, so each box lands in the card's column in call
        // order. The body label is named after the box, e.g. "requestNoteBox" gives
        // "requestNoteBoxTextLabel".
        QVBoxLayout* box = tintedBox(column, name, fill, 12, {12, 10, 12, 10}, 4, content);
        box->addWidget(
            wrappedLabel(heading, AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textDark));
        auto* body = wrappedLabel(text, AppTheme::font(TextStyle::body), textColour);
        body->setObjectName(name + u"TextLabel"_s);
        box->addWidget(body);
    };
    // The note box always appears, with a fixed text when the note is empty. The reason box
    // follows it only when hasCancellationReason holds, filled with red at 0.08 and written in
    // red.
    noteBox(u"Motivo richiesta:"_s, request.note.isEmpty() ? u"Nessun dettaglio fornito."_s : request.note,
            AppTheme::color(Palette::grey100), AppTheme::color(AppTheme::textDark), u"requestNoteBox"_s);
    if (hasCancellationReason(request))
        noteBox(u"Motivo Annullamento / Rifiuto:"_s, *request.cancellationReason, tinted(red, 0.08), red,
                u"requestReasonBox"_s);

    // The meeting time comes under the notes as one bold green line with a calendar icon.
    if (meetings::showsMeetingTime(request)) {
        auto* text =
            wrappedLabel(meetingTime(request), AppTheme::font(TextStyle::body, QFont::Bold), green, content);
        text->setObjectName(u"requestMeetingTimeLabel"_s);
        addIconLine(column, MaterialIcons::calendar_today, text, green, content);
    }

    // The answer tab gets "Rifiuta" and "Conferma" side by side with equal stretch, rejection on
    // the left. The cancel tab gets a single text button with no icon. EducatorActions::none adds
    // no button, so all three button fields stay null.
    if (actions == EducatorActions::answer) {
        auto* row = rowLayout(nullptr, 12);
        m_reject = iconButton(u"Rifiuta"_s, MaterialIcons::close, red, u"rejectRequestButton"_s, content);
        Style::button(m_reject, ButtonVariant::outlined, {.colour = red, .size = ButtonSize::compact});
        m_confirm = iconButton(u"Conferma"_s, MaterialIcons::check, QColor(Qt::white),
                               u"confirmRequestButton"_s, content);
        Style::button(m_confirm, ButtonVariant::primary, {.colour = green, .size = ButtonSize::compact});
        row->addWidget(m_reject, 1);
        row->addWidget(m_confirm, 1);
        column->addLayout(row);
    } else if (actions == EducatorActions::cancel) {
        m_cancel = new QPushButton(u"Annulla Colloquio"_s, content);
        m_cancel->setObjectName(u"cancelMeetingButton"_s);
        m_cancel->setCursor(Qt::PointingHandCursor);
        Style::button(m_cancel, ButtonVariant::text, {.colour = red, .size = ButtonSize::compact});
        column->addWidget(m_cancel);
    }
}

void MeetingRequestCard::addParentContent(QVBoxLayout* column) {
    const AppointmentRequest& request = m_request;
    QWidget* content = m_content;
    const QColor green = AppointmentStatusExt::color(AppointmentStatus::confirmed);
    // The parent side's red is the canceled state's colour, where the educator side uses the
    // rejected one.
    const QColor red = AppointmentStatusExt::color(AppointmentStatus::canceled);

    // Spaced like the card's column it sits in.
    auto* top = rowLayout(nullptr, 10);
    // The title takes the row's spare width. The chip beside it is passed 0 where the educator's
    // chip gets statusIcon, is tinted 0.15 and stays at the top.
    auto* title =
        wrappedLabel(u"Colloquio con "_s + request.educatorName,
                     AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, content);
    title->setObjectName(u"requestTitleLabel"_s);
    top->addWidget(title, 1);
    top->addWidget(new StatusChip(AppointmentStatusExt::displayName(request.status),
                                  AppointmentStatusExt::color(request.status), 0, 0.15, content),
                   0, Qt::AlignTop);
    column->addLayout(top);

    // Unlike the educator card, an empty note is shown as it is, leaving just "Motivo: ".
    auto* note = wrappedLabel(u"Motivo: "_s + request.note, AppTheme::font(TextStyle::body),
                              AppTheme::textGrey, content);
    note->setObjectName(u"requestNoteLabel"_s);
    column->addWidget(note);

    // The reason box has spacing 0, since it holds one icon line. The icon is made on
    // box->parentWidget(), the tinted widget that the box's column is laid on.
    if (hasCancellationReason(request)) {
        QVBoxLayout* box =
            tintedBox(column, u"requestReasonBox"_s, tinted(red, 0.08), 10, {10, 8, 10, 8}, 0, content);
        QFont italic = AppTheme::font(TextStyle::body);
        italic.setItalic(true);
        auto* reason = wrappedLabel(u"Motivo annullamento: "_s + *request.cancellationReason, italic, red);
        reason->setObjectName(u"requestReasonLabel"_s);
        addIconLine(box, MaterialIcons::info_outline, reason, red, box->parentWidget());
    }

    // The meeting box holds the time, the calendar button and the reminder line in that order, 8
    // px apart. m_calendar is set only here, so it stays null whenever showsMeetingTime is false.
    if (meetings::showsMeetingTime(request)) {
        QVBoxLayout* box =
            tintedBox(column, u"requestMeetingBox"_s, tinted(green, 0.1), 12, {12, 10, 12, 10}, 8, content);
        QWidget* boxWidget = box->parentWidget();
        auto* when = wrappedLabel(meetingTime(request), AppTheme::font(TextStyle::body, QFont::Bold), green);
        when->setObjectName(u"requestMeetingTimeLabel"_s);
        addIconLine(box, MaterialIcons::event, when, green, boxWidget);
        m_calendar = iconButton(u"SALVA NEL CALENDARIO"_s, MaterialIcons::calendar_today, QColor(Qt::white),
                                u"saveToCalendarButton"_s, boxWidget);
        Style::button(m_calendar, ButtonVariant::primary, {.colour = green, .size = ButtonSize::compact});
        box->addWidget(m_calendar);
        auto* reminder =
            wrappedLabel(u"Promemoria automatici App: 1 giorno prima, il giorno stesso e 5 min prima."_s,
                         AppTheme::font(TextStyle::caption), AppTheme::textGrey);
        addIconLine(box, MaterialIcons::notifications, reminder, AppTheme::color(AppTheme::textGrey),
                    boxWidget);
    }

    // meetings::parentMayCancel decides whether the parent gets this button; otherwise m_cancel
    // stays null. Unlike the educator's, this button carries a cancel icon and the name
    // "cancelRequestButton".
    if (meetings::parentMayCancel(request)) {
        m_cancel =
            iconButton(u"Annulla Colloquio"_s, MaterialIcons::cancel, red, u"cancelRequestButton"_s, content);
        Style::button(m_cancel, ButtonVariant::text, {.colour = red, .size = ButtonSize::compact});
        column->addWidget(m_cancel);
    }
}
