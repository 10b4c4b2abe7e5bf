/*
 * Builds the text of the error raised when the wizard's save finds fields that another
 * administrator has changed meanwhile. The constructor passes message() to StaleWriteError.
 * message walks every key of the current object, names each one with the label the wizard's pages
 * use, and renders its current value by column: a flag, a deadline, a week, a logo, or quoted
 * text. The parts are joined with semicolons between a fixed opening and a closing that asks the
 * person to press «Completa Configurazione» again.
 */
#include "screens/admin/onboarding_conflict.h"

#include "models/booking_deadline.h"
#include "models/weekly_schedule.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QJsonValue& value) {
    const QString text = value.toString();
    // A value that is not a string also yields an empty text, so it reads "vuoto"; "Roma" becomes
    // «Roma».
    return text.isEmpty() ? u"vuoto"_s : u"«"_s + text + u"»"_s;
}

// The week as the hours page shows it: each open day with its hours, then the closed ones.
QString week(const QJsonValue& value) {
    // A missing or non-object value is described as the standard hours.
    if (!value.isObject()) return u"l'orario standard"_s;
    static const QStringList names{u"lun"_s, u"mar"_s, u"mer"_s, u"gio"_s, u"ven"_s, u"sab"_s, u"dom"_s};
    WeeklySchedule schedule;
    // A schedule the model cannot parse is reported vaguely instead of letting the exception
    // escape from building the message.
    try {
        schedule = WeeklySchedule::fromJson(value.toObject());
    } catch (...) {
        return u"un orario diverso"_s;
    }
    QStringList open;
    QStringList closed;
    // Days 1 to 7 map to names 0 to 6, Monday first.
    for (int day = 1; day <= 7; ++day) {
        const DaySchedule hours = schedule.days.value(day);
        if (hours.isOpen)
            open.append(names.at(day - 1) + u' ' + DaySchedule::timeText(hours.startTime) + u'-' +
                        DaySchedule::timeText(hours.endTime));
        else
            closed.append(names.at(day - 1));
    }
    // With Monday to Friday open and the weekend closed, this gives the five days with their hours
    // followed by ", chiusa sab, dom"; with no open day it gives only "chiusa tutti i giorni".
    QString text = open.isEmpty() ? u"chiusa tutti i giorni"_s : open.join(u", "_s);
    if (!open.isEmpty() && !closed.isEmpty()) text += u", chiusa "_s + closed.join(u", "_s);
    return text;
}

QString deadline(const QJsonValue& value) {
    if (!value.isString() || value.toString().isEmpty()) return u"l'orario predefinito"_s;
    return BookingDeadline::parse(value.toString()).displayText();
}

QString shown(const QString& column, const QJsonValue& value) {
    // toBool gives false for anything that is not a boolean, so such a value reads "disattivato".
    if (column == u"canteen_enabled"_s) return value.toBool() ? u"attivo"_s : u"disattivato"_s;
    if (column == u"canteen_booking_deadline"_s) return deadline(value);
    if (column == u"weekly_schedule"_s) return week(value);
    // The logo's address is never shown, only whether one is set.
    if (column == u"logo_url"_s) return value.toString().isEmpty() ? u"nessun logo"_s : u"un altro logo"_s;
    return quoted(value);
}

QString label(const QString& column) {
    static const QHash<QString, QString> labels{
        {u"name"_s, u"Nome Scuola"_s},
        {u"phone"_s, u"Telefono"_s},
        {u"email"_s, u"Email Pubblica"_s},
        {u"address"_s, u"Indirizzo e Città"_s},
        {u"fiscal_code"_s, u"Codice Fiscale"_s},
        {u"vat_number"_s, u"Partita IVA"_s},
        {u"sdi_code"_s, u"Codice SDI o PEC"_s},
        {u"iban"_s, u"IBAN per Rette"_s},
        {u"canteen_enabled"_s, u"Modulo Mensa"_s},
        {u"canteen_booking_deadline"_s, u"Scadenza Prenotazioni"_s},
        {u"weekly_schedule"_s, u"Orari di Apertura"_s},
        {u"logo_url"_s, u"Logo"_s},
    };
    // A column missing from the table is shown under its own key.
    return labels.value(column, column);
}

} // namespace

OnboardingConflictError::OnboardingConflictError(const QJsonObject& current)
    : StaleWriteError(message(current)) {}

QString OnboardingConflictError::message(const QJsonObject& current) {
    QStringList parts;
    for (auto it = current.begin(); it != current.end(); ++it)
        parts.append(u"«"_s + label(it.key()) + u"» ora è "_s + shown(it.key(), it.value()));
    return u"Nel frattempo un altro amministratore ha modificato questi dati: "_s + parts.join(u"; "_s) +
           u". Le tue modifiche non sono state salvate: controlla e premi di nuovo «Completa Configurazione» "
           u"per sostituirli."_s;
}
