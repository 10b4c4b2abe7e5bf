/*
 * Decides whether a form's column values differ from the backend's by comparing each one by the
 * kind its "table.column" key is listed under, and builds the Italian message shown when others
 * changed a row meanwhile. `since` walks the edited columns and asks `sameValue`, which dispatches
 * on the kind to the parsers `day`, `moment` and `clockTime`, or to list and day-map comparisons.
 * `changedDays` and `sameDay` call back into `sameValue` for each entry of a day.
 * `conflictMessage` uses `kindOf`, `shown`, `shownDay`, `weekdayName` and `label` to render what
 * each column holds now.
 */
#include "services/rules/changed_columns.h"

#include "utils/italian_date.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace changedColumns {

namespace {

// The typed columns of the tables written with compare-and-set, and of those whose retried inserts are
// compared with the rows stored (insertOnce), as the backend's schema declares them.
const QHash<QString, Kind>& kinds() {
    // Built once on first call and shared by every lookup. Keys are "table.column", so one column
    // name can have different kinds in different tables: school_calendar.date is a Day while
    // daily_events.date is a Moment. A pair missing here becomes Text in `kindOf`.
    static const QHash<QString, Kind> table{
        {u"profiles.is_approved"_s, Kind::Flag},
        {u"profiles.requires_password_change"_s, Kind::Flag},
        {u"profiles.created_at"_s, Kind::Moment},
        {u"school_tenants.stripe_connected"_s, Kind::Flag},
        {u"school_tenants.stripe_onboarding_completed"_s, Kind::Flag},
        {u"school_tenants.payments_enabled"_s, Kind::Flag},
        {u"school_tenants.payouts_enabled"_s, Kind::Flag},
        {u"school_tenants.is_setup_completed"_s, Kind::Flag},
        {u"school_tenants.canteen_enabled"_s, Kind::Flag},
        {u"school_tenants.canteen_booking_deadline"_s, Kind::ClockTime},
        {u"school_tenants.weekly_schedule"_s, Kind::Days},
        {u"school_classes.color"_s, Kind::Number},
        {u"school_classes.icon_code"_s, Kind::Number},
        {u"children.guardian_ids"_s, Kind::Items},
        {u"children.date_of_birth"_s, Kind::Day},
        {u"children.registration_date"_s, Kind::Moment},
        {u"children.requires_therapy"_s, Kind::Flag},
        {u"canteen_menu_plans.valid_from"_s, Kind::Day},
        {u"canteen_menu_plans.valid_until"_s, Kind::Day},
        {u"canteen_menu_plans.weekly_schedule"_s, Kind::Days},
        {u"school_fee_templates.amount"_s, Kind::Number},
        {u"school_fee_templates.issue_day_of_month"_s, Kind::Number},
        {u"school_fee_templates.due_day_of_month"_s, Kind::Number},
        {u"school_calendar.date"_s, Kind::Day},
        {u"school_calendar.end_date"_s, Kind::Day},
        {u"school_calendar.start_time"_s, Kind::ClockTime},
        {u"school_calendar.end_time"_s, Kind::ClockTime},
        {u"school_calendar.is_offsite"_s, Kind::Flag},
        {u"daily_events.date"_s, Kind::Moment},
        {u"daily_events.rating"_s, Kind::Number},
        {u"daily_events.media_assets"_s, Kind::List},
        {u"locker_notes.date_added"_s, Kind::Moment},
        {u"locker_notes.is_resolved"_s, Kind::Flag},
        {u"locker_notes.is_brought_by_parent"_s, Kind::Flag},
        {u"lunch_bookings.date"_s, Kind::Day},
        {u"lunch_bookings.booked_at"_s, Kind::Moment},
        {u"school_fees.amount"_s, Kind::Number},
        {u"school_fees.due_date"_s, Kind::Moment},
        {u"school_fees.is_paid_by_parent"_s, Kind::Flag},
        {u"school_fees.is_confirmed_by_admin"_s, Kind::Flag},
        {u"school_fees.invoice_number"_s, Kind::Number},
        {u"school_fees.invoice_year"_s, Kind::Number},
        {u"therapy_appointments.scheduled_date_time"_s, Kind::Moment},
        {u"therapy_appointments.created_at"_s, Kind::Moment},
        {u"appointment_requests.scheduled_date_time"_s, Kind::Moment},
        {u"appointment_requests.created_at"_s, Kind::Moment},
        {u"school_feedbacks.rating"_s, Kind::Number},
        {u"school_feedbacks.created_at"_s, Kind::Moment},
        {u"announcements.date"_s, Kind::Moment},
        {u"announcements.is_important"_s, Kind::Flag},
        {u"school_documents.upload_date"_s, Kind::Moment},
        {u"school_documents.requires_submission"_s, Kind::Flag},
        {u"document_submissions.submission_date"_s, Kind::Moment},
    };
    return table;
}

// The entries of one day in a map of days: the standard week's and the menu plan's.
Kind dayEntryKind(const QString& key) {
    // Keys inside a day's object have no table, so their kind is chosen by key alone; any other
    // key, such as a dish, is compared as text, where none and "" match.
    if (key == u"is_open"_s || key == u"hasBread"_s) return Kind::Flag;
    if (key == u"start_time"_s || key == u"end_time"_s) return Kind::ClockTime;
    return Kind::Text;
}

// Covers both a JSON null and the undefined value that QJsonObject::value returns for an absent
// key.
bool none(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// None or an empty text: an empty field.
bool empty(const QJsonValue& value) {
    return none(value) || value == QJsonValue(QString());
}

std::optional<QDate> day(const QJsonValue& value) {
    const QString text = value.toString();
    // Only the first ten characters are read as a date, and longer text must go on with 'T' or a
    // space: "2021-05-03T08:00:00" and "2021-05-03 08:00" both give 3 May 2021, while
    // "2021-05-031" or any shorter text gives none.
    if (text.size() < 10 || (text.size() > 10 && text.at(10) != u'T' && text.at(10) != u' '))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // An impossible date such as "2021-02-30" fails ISO parsing and also gives none, so the caller
    // falls back to raw comparison.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QDateTime> moment(const QJsonValue& value) {
    const QString text = value.toString();
    // Reads a full ISO date-time with optional milliseconds and zone; QDateTime equality compares
    // instants, so "10:00Z" and "12:00+02:00" on one day match.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A ten-character text the full parse rejects is read as that day at 00:00, which the next
    // step then treats as UTC.
    if (!parsed.isValid() && text.size() == 10)
        parsed = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!parsed.isValid()) return std::nullopt;
    // A moment without a zone is the backend's (UTC).
    if (parsed.timeSpec() == Qt::LocalTime) parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

std::optional<QTime> clockTime(const QJsonValue& value) {
    const QString text = value.toString();
    // Any of these three shapes gives one QTime, so "11:30", "11:30:00" and "11:30:00.000" compare
    // equal; any other shape gives none.
    for (const QString& format : {u"HH:mm"_s, u"HH:mm:ss"_s, u"HH:mm:ss.zzz"_s})
        if (const QTime time = QTime::fromString(text, format); time.isValid()) return time;
    return std::nullopt;
}

// Texts read as `parse` reads them, or equal as texts when either is not of that type.
template <typename Parse> bool sameParsed(const QJsonValue& a, const QJsonValue& b, Parse parse) {
    // Empty matches only empty whatever the kind, so the parser never sees null or ""; when only
    // one side parses, the raw JSON values decide, which for two different texts is false.
    if (empty(a) || empty(b)) return empty(a) && empty(b);
    const auto first = parse(a);
    const auto second = parse(b);
    if (first && second) return *first == *second;
    return a == b;
}

QJsonArray listOf(const QJsonValue& value) {
    // A non-array value, null included, becomes an empty array; this is why none equals an empty
    // list for Items and List.
    return value.toArray();
}

QStringList sortedItems(const QJsonValue& value) {
    QStringList items;
    // Strings are kept as they are, and any other element becomes the JSON text of a one-element
    // array, so numbers and objects still sort and compare by content. Sorting makes ["b","a"]
    // equal ["a","b"], but duplicates are kept, so ["a","a"] differs from ["a"].
    for (const QJsonValue item : listOf(value))
        items.append(item.isString() ? item.toString()
                                     : QString::fromUtf8(QJsonDocument(QJsonArray{item}).toJson()));
    items.sort();
    return items;
}

bool sameDay(const QJsonValue& a, const QJsonValue& b) {
    // A weekday absent on one side arrives as undefined and becomes an empty object, so it matches
    // a day whose entries are all empty defaults.
    const QJsonObject first = a.toObject();
    const QJsonObject second = b.toObject();
    // A non-object first value is compared as raw JSON; a non-object second value against an
    // object or none is always a difference.
    if (!none(a) && !a.isObject()) return a == b;
    if (!none(b) && !b.isObject()) return false;
    // A key the record writes with its empty default ("hasBread": false) is the stored day's missing one.
    for (const QString& key : first.keys() + second.keys())
        if (!sameValue(dayEntryKind(key), first.value(key), second.value(key))) return false;
    return true;
}

QString cut(const QString& text) {
    // Long texts are cut to 200 characters plus an ellipsis, so one long note cannot flood the
    // message.
    constexpr qsizetype kShownLength = 200;
    return text.size() <= kShownLength ? text : text.left(kShownLength) + u'…';
}

QString shown(Kind kind, const QJsonValue& value) {
    // None and "" read "vuoto" for every kind, before any parsing.
    if (empty(value)) return u"vuoto"_s;
    switch (kind) {
    case Kind::Day:
        if (const auto when = day(value)) return when->toString(u"dd/MM/yyyy"_s);
        // A date-kind value that does not parse breaks out to the display by JSON type below, as
        // do Text and Number.
        break;
    case Kind::Moment:
        // Moments are shown in the device's local time, so "2024-05-03T22:30:00Z" reads 04/05/2024
        // 00:30 where local time is two hours ahead of UTC.
        if (const auto when = moment(value)) return when->toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
        break;
    case Kind::ClockTime:
        if (const auto when = clockTime(value)) return when->toString(u"HH:mm"_s);
        break;
    case Kind::Flag:
        // A Flag is always yes or no; a value that is not a boolean reads "no".
        return value.toBool() ? u"sì"_s : u"no"_s;
    case Kind::Items:
    case Kind::List:
    case Kind::Days:
        // Lists and day maps get a fixed phrase here; `conflictMessage` spells day maps out
        // itself.
        return u"un valore diverso"_s;
    case Kind::Text:
    case Kind::Number:
        break;
    }
    // Numbers print without trailing zeros (3.0 shows as "3"), booleans as yes or no, and texts
    // cut and in guillemets; arrays and objects get the fixed phrase.
    if (value.isDouble()) return QString::number(value.toDouble());
    if (value.isBool()) return value.toBool() ? u"sì"_s : u"no"_s;
    if (value.isString()) return u"«"_s + cut(value.toString()) + u"»"_s;
    return u"un valore diverso"_s;
}

// One day of a map as its page shows it: the standard week's hours, or the menu's dishes.
QString shownDay(const QJsonValue& value) {
    const QJsonObject day = value.toObject();
    // Any day with an is_open key is read as the standard week's; every other object, or a
    // non-object, as a menu day.
    if (day.contains(u"is_open"_s)) {
        if (!day.value(u"is_open"_s).toBool()) return u"chiuso"_s;
        const auto time = [&day](const QString& key) {
            const auto when = clockTime(day.value(key));
            // A missing or unreadable time shows as "--:--": {is_open: true, start_time:
            // "08:00:00"} reads "aperto dalle 08:00 alle --:--".
            return when ? when->toString(u"HH:mm"_s) : u"--:--"_s;
        };
        return u"aperto dalle "_s + time(u"start_time"_s) + u" alle "_s + time(u"end_time"_s);
    }
    QStringList dishes;
    // Dishes come in this fixed order whatever the object's key order, each labelled and quoted,
    // with bread added last only when hasBread is true.
    for (const QString& key :
         {u"breakfast"_s, u"firstCourse"_s, u"secondCourse"_s, u"sideDish"_s, u"fruitOrDessert"_s})
        if (!empty(day.value(key)))
            dishes.append(label(key) + u" «"_s + cut(day.value(key).toString()) + u"»"_s);
    if (day.value(u"hasBread"_s).toBool()) dishes.append(label(u"hasBread"_s));
    // A menu day with no dish and no bread, including a non-object value, reads "vuoto".
    return dishes.isEmpty() ? u"vuoto"_s : dishes.join(u", "_s);
}

QString weekdayName(const QString& key) {
    bool ok = false;
    const int weekday = key.toInt(&ok);
    // Only keys "1" to "7" are turned into names through ItalianDate; any other key, such as "8"
    // or "mon", is shown as written.
    if (!ok || weekday < 1 || weekday > 7) return key;
    return ItalianDate::capitalized(ItalianDate::dayName(weekday));
}

} // namespace

Kind kindOf(const QString& table, const QString& column) {
    // Any pair not listed, unknown tables included, is compared as Text.
    return kinds().value(table + u'.' + column, Kind::Text);
}

bool sameValue(Kind kind, const QJsonValue& a, const QJsonValue& b) {
    switch (kind) {
    case Kind::Text:
        // Text treats none and "" alike but is otherwise exact JSON equality, so the number 1 and
        // the text "1" differ.
        if (empty(a) || empty(b)) return empty(a) && empty(b);
        return a == b;
    case Kind::Day:
        return sameParsed(a, b, day);
    case Kind::Moment:
        return sameParsed(a, b, moment);
    case Kind::ClockTime:
        return sameParsed(a, b, clockTime);
    case Kind::Number:
        // Unlike Text, "" is not none here, and 0 never equals none; two doubles compare by value,
        // anything else by raw JSON.
        if (none(a) || none(b)) return none(a) && none(b);
        return a.isDouble() && b.isDouble() ? a.toDouble() == b.toDouble() : a == b;
    case Kind::Flag:
        // Null and undefined read as false, so none equals false but not true; a non-boolean such
        // as the text "true" falls back to raw equality.
        if ((none(a) || a.isBool()) && (none(b) || b.isBool())) return a.toBool() == b.toBool();
        return a == b;
    case Kind::Items:
        return sortedItems(a) == sortedItems(b);
    case Kind::List:
        return listOf(a) == listOf(b);
    case Kind::Days:
        return changedDays(a, b).isEmpty();
    }
    // Reached only by a Kind value outside the listed enumerators.
    return a == b;
}

QStringList changedDays(const QJsonValue& a, const QJsonValue& b) {
    const QJsonObject first = a.toObject();
    const QJsonObject second = b.toObject();
    // Keys of both maps are merged, sorted as text and deduplicated, so each differing weekday is
    // listed once, "1" before "7".
    QStringList keys = first.keys() + second.keys();
    keys.sort();
    keys.removeDuplicates();
    QStringList changed;
    for (const QString& key : keys)
        if (!sameDay(first.value(key), second.value(key))) changed.append(key);
    return changed;
}

QJsonObject since(const QString& table, const QJsonObject& opened, const QJsonObject& edited) {
    QJsonObject changed;
    // Only the columns of `edited` are walked, so a column that `opened` has and `edited` lacks is
    // never reported. For table "children", opened {requires_therapy: null} and edited
    // {requires_therapy: false} give an empty object, since a none Flag equals false.
    for (auto it = edited.begin(); it != edited.end(); ++it)
        if (!opened.contains(it.key()) ||
            !sameValue(kindOf(table, it.key()), opened.value(it.key()), it.value()))
            changed.insert(it.key(), it.value());
    return changed;
}

QString label(const QString& column) {
    static const QHash<QString, QString> labels{
        {u"first_name"_s, u"Nome"_s},
        {u"last_name"_s, u"Cognome"_s},
        {u"name"_s, u"Nome"_s},
        {u"date_of_birth"_s, u"Data di nascita"_s},
        {u"allergies_and_notes"_s, u"Allergie e note"_s},
        {u"requires_therapy"_s, u"Attenzioni speciali / terapie"_s},
        {u"parent_id"_s, u"Genitore responsabile"_s},
        {u"assigned_class_id"_s, u"Classe"_s},
        {u"gender"_s, u"Sesso"_s},
        {u"fiscal_code"_s, u"Codice fiscale"_s},
        {u"profile_photo_path"_s, u"Foto"_s},
        {u"phone_number"_s, u"Telefono"_s},
        {u"document_id"_s, u"Documento"_s},
        {u"address"_s, u"Indirizzo"_s},
        {u"relation"_s, u"Relazione"_s},
        {u"billing_name"_s, u"Intestatario"_s},
        {u"vat_number"_s, u"Partita IVA"_s},
        {u"sdi_code"_s, u"Codice SDI"_s},
        {u"pec"_s, u"PEC"_s},
        {u"color"_s, u"Colore"_s},
        {u"icon"_s, u"Icona"_s},
        {u"description"_s, u"Descrizione"_s},
        {u"amount"_s, u"Importo"_s},
        {u"title"_s, u"Titolo"_s},
        {u"start_date"_s, u"Data di inizio"_s},
        {u"end_date"_s, u"Data di fine"_s},
        {u"valid_from"_s, u"Valido dal"_s},
        {u"valid_to"_s, u"Valido fino al"_s},
        {u"valid_until"_s, u"Valido fino al"_s},
        {u"weekly_schedule"_s, u"Orario"_s},
        {u"canteen_booking_deadline"_s, u"Scadenza odierna"_s},
        {u"denomination"_s, u"Denominazione Completa"_s},
        {u"email"_s, u"Email"_s},
        {u"phone"_s, u"Telefono"_s},
        {u"city"_s, u"Città e Prov"_s},
        {u"billing_address"_s, u"Indirizzo di Fatturazione"_s},
        {u"iban"_s, u"IBAN"_s},
        {u"logo_url"_s, u"Logo"_s},
        {u"determina_number"_s, u"Determina N."_s},
        {u"determina_date"_s, u"Data Determina"_s},
        {u"determina_issuer"_s, u"Rilasciata da (Ente)"_s},
        {u"issue_day_of_month"_s, u"Giorno di emissione"_s},
        {u"due_day_of_month"_s, u"Giorno di scadenza"_s},
        {u"template_id"_s, u"Modello"_s},
        {u"date"_s, u"Data"_s},
        {u"type"_s, u"Tipo"_s},
        {u"start_time"_s, u"Ora di inizio"_s},
        {u"end_time"_s, u"Ora di fine"_s},
        {u"is_offsite"_s, u"Fuori sede"_s},
        {u"icon_code"_s, u"Icona"_s},
        {u"icon_family"_s, u"Icona"_s},
        {u"breakfast"_s, u"Colazione"_s},
        {u"firstCourse"_s, u"Primo Piatto"_s},
        {u"secondCourse"_s, u"Secondo Piatto"_s},
        {u"sideDish"_s, u"Contorno"_s},
        {u"fruitOrDessert"_s, u"Frutta / Dessert"_s},
        {u"hasBread"_s, u"Pane"_s},
    };
    // A column with no label here is named "un campo" in messages.
    return labels.value(column, u"un campo"_s);
}

QString conflictMessage(const QString& table, const QJsonObject& current) {
    QStringList parts;
    // A QJsonObject iterates its keys in sorted order, so the parts appear alphabetically by
    // column name.
    for (auto it = current.begin(); it != current.end(); ++it) {
        const Kind kind = kindOf(table, it.key());
        if (kind != Kind::Days) {
            // Each column that is not a day map gives one part, such as «Data di nascita» ora è
            // 05/03/2021.
            parts.append(u"«"_s + label(it.key()) + u"» ora è "_s + shown(kind, it.value()));
            continue;
        }
        // A map of days names the days, in the page's own words.
        const QJsonObject days = it.value().toObject();
        // Each weekday present in the map gets its own part, in the map's sorted key order.
        for (auto entry = days.begin(); entry != days.end(); ++entry) {
            const QString now = shownDay(entry.value());
            parts.append(u"«"_s + weekdayName(entry.key()) +
                         (now.contains(u'«') ? u"» ora è: "_s : u"» ora è "_s) + now);
        }
    }
    return u"Nel frattempo qualcun altro ha modificato questi dati: "_s + parts.join(u"; "_s) +
           u". Le tue modifiche non sono state salvate: controlla e salva di nuovo per sostituirli."_s;
}

} // namespace changedColumns
