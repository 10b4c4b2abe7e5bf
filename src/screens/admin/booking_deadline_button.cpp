/*
 * Implements the orange deadline button and two helpers that lay out its setting. addHeading adds
 * the bold title over a grey explanation. addRow adds a clock icon, the caller's texts and a new
 * button, then returns the button for the caller to wire. A click runs pick, which opens the time
 * picker on the current deadline. When a time is chosen, pick stores it through setDeadline and
 * emits deadlineChanged.
 */
#include "screens/admin/booking_deadline_button.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BookingDeadlineButton::BookingDeadlineButton(const QString& spokenPrefix, QWidget* parent)
    : QPushButton(parent)
    , m_spokenPrefix(spokenPrefix) {
    Style::button(this, ButtonVariant::primary,
                  {.colour = AppTheme::color(Palette::orange500), .size = ButtonSize::compact});
    connect(this, &QPushButton::clicked, this, [this] { runDetached(this, pick()); });
    // Shows the default deadline's text and sets the spoken name at once, before any caller sets a
    // real deadline.
    setDeadline(m_deadline);
}

void BookingDeadlineButton::addHeading(QVBoxLayout* column, const QString& explanation, QWidget* parent) {
    column->addWidget(themedLabel(u"Orario Chiusura Prenotazioni"_s,
                                  AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                                  parent));
    column->addWidget(
        wrappedLabel(explanation, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, parent));
}

BookingDeadlineButton* BookingDeadlineButton::addRow(QVBoxLayout* column, QWidget* texts,
                                                     const QString& spokenPrefix, const QColor& clockColour,
                                                     int clockSize, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::access_time), clockColour, clockSize, parent));
    row->addWidget(texts, 1);
    auto* button = new BookingDeadlineButton(spokenPrefix, parent);
    row->addWidget(button);
    column->addLayout(row);
    return button;
}

void BookingDeadlineButton::setDeadline(const BookingDeadline& deadline) {
    m_deadline = deadline;
    setText(deadline.displayText());
    // The prefix is joined directly to the time text, so any separating space must be part of
    // spokenPrefix.
    setAccessibleName(m_spokenPrefix + deadline.displayText());
}

QCoro::Task<> BookingDeadlineButton::pick() {
    // The button may be destroyed while the picker is open. The check after the await then stops
    // before touching it.
    QPointer<BookingDeadlineButton> self(this);
    const std::optional<QTime> picked = co_await TimePicker::pick(this, m_deadline.time(), u"Seleziona ora"_s,
                                                                  AppTheme::color(Palette::orange500));
    if (!self || !picked) co_return;
    // Emitted even when the same time is picked again. Cancelling the picker leaves the deadline
    // and emits nothing.
    setDeadline(BookingDeadline::fromTime(*picked));
    Q_EMIT deadlineChanged(m_deadline);
}
