/*
 * A field-like button that holds an optional birth date and shows it after its title. A click
 * starts pick, which awaits the date picker between firstDay and today. When a date comes back,
 * pick passes it to setDate, which rewrites the text and accessible name, and then emits
 * datePicked.
 */
#include "widgets/birth_date_button.h"

#include "services/rules/registration_rules.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/date_pickers.h"
#include "widgets/universal_icon.h"

#include <QPointer>

using namespace Qt::StringLiterals;

BirthDateButton::BirthDateButton(const QString& title, const QString& name, QWidget* parent)
    : QPushButton(parent)
    , m_title(title) {
    setObjectName(name);
    setMinimumHeight(52);
    setIcon(UniversalIcon::toIcon(MaterialIcons::cake, AppTheme::color(AppTheme::primary), 22));
    Style::button(this, ButtonVariant::field);
    connect(this, &QPushButton::clicked, this, [this] { runDetached(this, pick()); });
    // Sets the starting "Seleziona la data" text and accessible name.
    setDate(std::nullopt);
}

QDate BirthDateButton::firstDay() {
    return QDate(2010, 1, 1);
}

QDate BirthDateButton::firstShownDay() {
    // A child of the school's age, not a newborn of today: the picker opens three years back.
    return Clock::today().addYears(-3);
}

void BirthDateButton::setDate(std::optional<QDate> date) {
    m_date = date;
    const QString text = date ? registration::birthDateText(*date) : u"Seleziona la data"_s;
    setText(m_title + u"   "_s + text);
    setAccessibleName(m_title + u": "_s + text);
}

QCoro::Task<> BirthDateButton::pick() {
    // The button may be destroyed while the picker is open, so this guard is checked after the
    // await, before any member is touched.
    QPointer<BirthDateButton> self(this);
    // Opens on the current date, or on firstShownDay while no date is set.
    auto picking = DatePicker::pick(this, m_date.value_or(firstShownDay()), firstDay(), Clock::today());
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancelled picker returns no date, so nothing changes and no signal is emitted.
    if (!self || !picked) co_return;
    setDate(*picked);
    Q_EMIT datePicked(*picked);
}
