/*
 * Builds the date, date-range and time pickers as ModalOverlay dialogs through AppUI::showDialog.
 * Each builder lays out a help label, a headline or spin boxes and an Annulla/OK row, then closes
 * the overlay with a QVariant. The typed helper awaits that variant, converts it to the picker's
 * type and marks the form's input as picked. The calendar is restyled and named for screen readers
 * by finding Qt's internal child widgets by object name. YearEntry hooks the year field so it
 * moves the selected date, and the range picker keeps its two clicks in shared State, repainting
 * the highlighted days after each click.
 */
#include "widgets/date_pickers.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "widgets/app_ui.h"
#include "widgets/themed_label.h"
#include "widgets/unsaved_input.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The small grey line at the top of each picker; it repeats the helpText that is also the window
// title.
QLabel* helpLabel(const QString& text, QWidget* parent) {
    auto* label = themedLabel(text, AppTheme::font(12, QFont::DemiBold), AppTheme::textGrey, parent);
    label->setObjectName(u"pickerHelpLabel"_s);
    return label;
}

// Starts empty: the caller fills it and keeps it in step with the selection, and the range picker
// shrinks its font.
QLabel* headline(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(u"pickerHeadlineLabel"_s);
    label->setFont(AppTheme::font(26, QFont::Normal));
    return label;
}

// An invalid `first` or `last` leaves the calendar's own limit on that side.
QCalendarWidget* makeCalendar(QDate first, QDate last, QWidget* parent) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setObjectName(u"pickerCalendar"_s);
    calendar->setLocale(ItalianDate::locale());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    if (first.isValid()) calendar->setMinimumDate(first);
    if (last.isValid()) calendar->setMaximumDate(last);
    // Weekends in the normal text colour: the red of the default format reads as an error.
    QTextCharFormat weekend;
    weekend.setForeground(AppTheme::color(AppTheme::textDark));
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // Paints the navigation bar and day grid white, the month and year buttons dark and bold, and
    // the selected day in the primary colour with white text.
    calendar->setStyleSheet(u"QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"
                            "QCalendarWidget QToolButton { color: %1; font-weight: 600; }"
                            "QCalendarWidget QAbstractItemView { selection-background-color: %2; "
                            "selection-color: white; background: white; }"_s.arg(
                                AppTheme::css(AppTheme::textDark), AppTheme::css(AppTheme::primary)));
    calendar->setAccessibleName(u"Calendario"_s);
    // findChild returns null when no child has that object name, and the name is then skipped.
    if (auto* days = calendar->findChild<QAbstractItemView*>(u"qt_calendar_calendarview"_s))
        days->setAccessibleName(u"Giorni del mese"_s);
    // The month arrows are bare icons: a screen reader needs their names.
    const std::pair<const char16_t*, QString> arrows[] = {{u"qt_calendar_prevmonth", u"Mese precedente"_s},
                                                          {u"qt_calendar_nextmonth", u"Mese successivo"_s}};
    // Same lookup by Qt's internal object names; a missing arrow is skipped.
    for (const auto& [name, spoken] : arrows)
        if (auto* arrow = calendar->findChild<QToolButton*>(QString::fromUtf16(name))) {
            arrow->setAccessibleName(spoken);
            arrow->setToolTip(spoken);
        }
    return calendar;
}

// "Annulla" and "OK" at the bottom right; returns the OK button.
QPushButton* addButtons(QVBoxLayout* column, ModalOverlay& dialog, QWidget* parent) {
    // The buttons are children of `parent` and the row belongs to `column`. OK is marked default
    // and returned so that each picker connects it to its own closing value.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(u"Annulla"_s, parent);
    cancel->setObjectName(u"pickerCancelButton"_s);
    Style::button(cancel, ButtonVariant::text, {.size = ButtonSize::compact});
    auto* ok = new QPushButton(u"OK"_s, parent);
    ok->setObjectName(u"pickerOkButton"_s);
    Style::button(ok, ButtonVariant::text, {.size = ButtonSize::compact});
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    // Capturing the dialog by reference works because &dialog is also the context object: the
    // connection goes when the overlay is destroyed.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.dismiss(); });
    ModalOverlay::markCancelButton(cancel);
    return ok;
}

// An invalid date stands for today, then it is pulled into whichever bounds are valid. For
// example, a date ten days before `first` becomes `first`, and an invalid `last` sets no upper
// limit.
QDate clamp(QDate date, QDate first, QDate last) {
    if (!date.isValid()) date = Clock::today();
    if (first.isValid() && date < first) date = first;
    if (last.isValid() && date > last) date = last;
    return date;
}

// A year typed into the calendar's year field becomes the selected date's year; Enter there applies it
// and stays in the picker (the dialog's OK is for the whole date), where Qt would only turn the page.
class YearEntry : public QObject {
public:
    // Parented to the calendar, so it is deleted with it. Without Qt's qt_calendar_yearedit spin
    // box it installs nothing and does nothing.
    YearEntry(QCalendarWidget* calendar, QDate first, QDate last)
        : QObject(calendar)
        , m_calendar(calendar)
        , m_first(first)
        , m_last(last) {
        m_edit = calendar->findChild<QSpinBox*>(u"qt_calendar_yearedit"_s);
        if (!m_edit) return;
        // The filter sees Enter before the spin box does.
        m_edit->installEventFilter(this);
        // Also applies the year when the field loses focus, not only on Enter.
        connect(m_edit, &QSpinBox::editingFinished, this, &YearEntry::apply);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        apply();
        m_calendar->setFocus(Qt::OtherFocusReason); // the field closes as it loses the focus
        // Consumed, so neither the spin box nor its parents handle this Enter.
        return true;
    }

private:
    // Keeps the month and day, capping the day at the new month's length; for example, 29 February
    // moved to a non-leap year becomes 28 February. The result is then clamped into the bounds.
    void apply() {
        const QDate selected = m_calendar->selectedDate();
        const int year = m_edit->value();
        // An unchanged year does nothing, so the editingFinished that follows an Enter changes
        // nothing.
        if (!selected.isValid() || year == selected.year()) return;
        // Starting from day 1 and adding days never builds an invalid date such as the 31st of a
        // 30-day month.
        QDate moved(year, selected.month(), 1);
        moved = moved.addDays(qMin(selected.day(), moved.daysInMonth()) - 1);
        m_calendar->setSelectedDate(clamp(moved, m_first, m_last));
    }

    QCalendarWidget* m_calendar;
    QSpinBox* m_edit = nullptr;
    QDate m_first, m_last;
};

// Hours and minutes always show two digits ("07").
class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Only the display is padded; parsing is inherited, and "07" reads back as 7.
    QString textFromValue(int value) const override { return QString::number(value).rightJustified(2, u'0'); }
};

// A picked value is the form's input, as a typed one is: leaving asks before it is lost.
template <typename T>
QCoro::Task<std::optional<T>> typed(QCoro::Task<std::optional<QVariant>> task, QPointer<QWidget> context) {
    // A nullopt, or a value of another type, gives nullopt. Only a usable value marks the form as
    // changed, and only if the context widget still exists.
    const auto value = co_await std::move(task);
    if (!value || !value->template canConvert<T>()) co_return std::nullopt;
    if (context) unsaved_input::markPicked(context);
    co_return value->template value<T>();
}

} // namespace

// The builder captures by copy, so it holds its own copies of these parameters rather than
// references to them.
QCoro::Task<std::optional<QDate>> DatePicker::pick(QWidget* context, QDate initial, QDate first, QDate last,
                                                   const QString& helpText) {
    auto task = AppUI::showDialog(
        context,
        [=](ModalOverlay& dialog) {
            auto* box = new QWidget;
            box->setObjectName(u"datePickerDialog"_s);
            box->setWindowTitle(helpText);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(24, 20, 16, 12);
            column->addWidget(helpLabel(helpText, box));
            auto* title = headline(box);
            column->addWidget(title);
            auto* calendar = makeCalendar(first, last, box);
            // Clamped before YearEntry and the headline first read the selection.
            calendar->setSelectedDate(clamp(initial, first, last));
            new YearEntry(calendar, first, last);
            column->addWidget(calendar);
            // Redrawn on each selectionChanged, so arrow clicks, the year entry and day clicks all
            // update the headline.
            auto show = [calendar, title] {
                title->setText(
                    ItalianDate::capitalized(ItalianDate::format(calendar->selectedDate(), u"EEE d MMM"_s)));
            };
            show();
            QObject::connect(calendar, &QCalendarWidget::selectionChanged, title, show);
            QPushButton* ok = addButtons(column, dialog, box);
            // OK closes with the selected date; activating a day (double click or Enter on it)
            // closes at once with that day.
            QObject::connect(ok, &QPushButton::clicked, &dialog,
                             [&dialog, calendar] { dialog.closeWith(calendar->selectedDate()); });
            QObject::connect(calendar, &QCalendarWidget::activated, &dialog,
                             [&dialog](QDate date) { dialog.closeWith(date); });
            return box;
        },
        {.width = 360});
    // Hands the dialog's variant result to typed, which converts it and marks the input.
    return typed<QDate>(std::move(task), context);
}

QCoro::Task<std::optional<DateRange>> DatePicker::pickRange(QWidget* context,
                                                            std::optional<DateRange> initial, QDate first,
                                                            QDate last, const QString& helpText) {
    auto task = AppUI::showDialog(
        context,
        [=](ModalOverlay& dialog) {
            auto* box = new QWidget;
            box->setObjectName(u"dateRangePickerDialog"_s);
            box->setWindowTitle(helpText);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(24, 20, 16, 12);
            column->addWidget(helpLabel(helpText, box));
            auto* title = headline(box);
            title->setFont(AppTheme::font(20));
            column->addWidget(title);
            auto* calendar = makeCalendar(first, last, box);
            column->addWidget(calendar);

            // The first click sets the start, the second the end (swapped when earlier); a third starts
            // again.
            struct State {
                QDate start;
                QDate end;
            };
            // Shared by the painter, the click handler and OK, which all outlive this builder's
            // scope.
            auto state = std::make_shared<State>();
            if (initial) {
                state->start = initial->start;
                state->end = initial->end;
                // Opens on the range's start; with no range, on today clamped into the bounds.
                calendar->setSelectedDate(clamp(initial->start, first, last));
            } else {
                calendar->setSelectedDate(clamp(QDate(), first, last));
            }
            QPushButton* ok = addButtons(column, dialog, box);
            auto paint = [calendar, title, state, ok] {
                // A null QDate clears every date's custom format, wiping the previous highlight
                // before the new range is painted.
                calendar->setDateTextFormat(QDate(), QTextCharFormat());
                QTextCharFormat inRange;
                inRange.setBackground(AppTheme::withOpacity(AppTheme::primary, 0.18));
                if (state->start.isValid() && state->end.isValid()) {
                    // Inclusive of both ends; start <= end holds because the click handler swaps
                    // the ends when needed.
                    for (QDate d = state->start; d <= state->end; d = d.addDays(1))
                        calendar->setDateTextFormat(d, inRange);
                }
                const QString from =
                    state->start.isValid() ? ItalianDate::format(state->start, u"d MMM"_s) : u"Inizio"_s;
                const QString to =
                    state->end.isValid() ? ItalianDate::format(state->end, u"d MMM"_s) : u"Fine"_s;
                title->setText(from + u" – "_s + to);
                // Keeps OK disabled until both ends are picked, so the dialog never closes with
                // half a range.
                ok->setEnabled(state->start.isValid() && state->end.isValid());
            };
            paint();
            QObject::connect(calendar, &QCalendarWidget::clicked, title, [state, paint](QDate date) {
                // Trace: a click on the 10th sets start = 10. A click on the 5th finds end empty
                // and 5 < 10, so the range becomes 5 to 10. A third click starts over with a start
                // alone.
                if (!state->start.isValid() || state->end.isValid()) {
                    state->start = date;
                    state->end = QDate();
                } else if (date < state->start) {
                    state->end = state->start;
                    state->start = date;
                } else {
                    state->end = date;
                }
                paint();
            });
            // QVariant::fromValue, and typed's canConvert, need the Q_DECLARE_METATYPE
            // registration of DateRange.
            QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, state] {
                dialog.closeWith(QVariant::fromValue(DateRange{state->start, state->end}));
            });
            return box;
        },
        {.width = 360});
    return typed<DateRange>(std::move(task), context);
}

QCoro::Task<std::optional<QTime>> TimePicker::pick(QWidget* context, QTime initial, const QString& helpText,
                                                   const QColor& accent) {
    // An invalid accent falls back to the theme's primary for the spin boxes' tint.
    const QColor tint = accent.isValid() ? accent : AppTheme::color(AppTheme::primary);
    auto task = AppUI::showDialog(
        context,
        [=](ModalOverlay& dialog) {
            auto* box = new QWidget;
            box->setObjectName(u"timePickerDialog"_s);
            box->setWindowTitle(helpText);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(24, 20, 16, 12);
            column->setSpacing(12);
            column->addWidget(helpLabel(helpText, box));
            auto* row = new QHBoxLayout;
            row->addStretch(1);
            auto makeSpin = [box, tint](int max, int value, const QString& name, const QString& accessible) {
                auto* spin = new TwoDigitSpinBox(box);
                spin->setObjectName(name);
                spin->setAccessibleName(accessible);
                spin->setRange(0, max);
                // Wrapping lets 23 step up to 00, and 59 to 00, without carrying into the hour.
                spin->setWrapping(true);
                spin->setValue(value);
                spin->setAlignment(Qt::AlignCenter);
                spin->setFont(AppTheme::font(40));
                spin->setMinimumWidth(110);
                spin->setStyleSheet(u"QSpinBox { background: %1; border-radius: 12px; padding: 8px; }"_s.arg(
                    AppTheme::css(AppTheme::withOpacity(tint.rgba(), 0.12))));
                return spin;
            };
            // An invalid initial time opens at 00:00.
            const QTime start = initial.isValid() ? initial : QTime(0, 0);
            auto* hours = makeSpin(23, start.hour(), u"hourSpinBox"_s, u"Ora"_s);
            auto* minutes = makeSpin(59, start.minute(), u"minuteSpinBox"_s, u"Minuti"_s);
            row->addWidget(hours);
            auto* colon = new QLabel(u":"_s, box);
            colon->setFont(AppTheme::font(40));
            row->addWidget(colon);
            row->addWidget(minutes);
            row->addStretch(1);
            column->addLayout(row);
            QPushButton* ok = addButtons(column, dialog, box);
            // Only when an accent was given, every push button in the box (Annulla and OK alike)
            // is restyled with it.
            if (accent.isValid()) {
                for (auto* button : box->findChildren<QPushButton*>())
                    Style::button(button, ButtonVariant::text, {.colour = accent});
            }
            QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, hours, minutes] {
                // Always a valid time, since the spin boxes are capped at 23 and 59.
                dialog.closeWith(QTime(hours->value(), minutes->value()));
            });
            return box;
        },
        {.width = 340});
    return typed<QTime>(std::move(task), context);
}
