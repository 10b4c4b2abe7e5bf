#include "services/rules/changed_columns.h"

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

std::optional<QDateTime> moment(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    // Only texts that are dates: a name never reads as one.
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-') return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    if (!parsed.isValid()) return std::nullopt;
    // A moment without a zone is the backend's (UTC).
    if (parsed.timeSpec() == Qt::LocalTime) parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

// None, an empty text and an unset flag: what a form shows as an empty field or a switch off.
bool blank(const QJsonValue& value) {
    if (value.isObject()) {
        // A map of nothing but empty values (a closed day as a record writes it) is a missing one.
        const QJsonObject map = value.toObject();
        return std::ranges::all_of(map, [](const QJsonValueConstRef entry) { return blank(entry); });
    }
    return value.isNull() || value.isUndefined() || value == QJsonValue(QString()) ||
           value == QJsonValue(false);
}

QString shown(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"vuoto"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"sì"_s : u"no"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::String: {
        if (const auto when = moment(value); when && value.toString().size() <= 10)
            return when->date().toString(u"dd/MM/yyyy"_s);
        if (const auto when = moment(value)) return when->toString(u"dd/MM/yyyy"_s);
        const QString text = value.toString();
        return text.isEmpty() ? u"vuoto"_s : u"«"_s + text + u"»"_s;
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
        return u"un valore diverso"_s;
    }
    return QString();
}

} // namespace

bool sameValue(const QJsonValue& a, const QJsonValue& b) {
    if (a == b) return true;
    if (blank(a) && blank(b))
        return a.isBool() == b.isBool() || a.isNull() || b.isNull() || a.isUndefined() || b.isUndefined();
    // A list or a map as a form's record writes it and as stored: a key the record adds with its empty
    // default ("hasBread": false) is the stored map's missing one.
    if (a.isObject() && b.isObject()) {
        const QJsonObject first = a.toObject();
        const QJsonObject second = b.toObject();
        for (const QString& key : first.keys() + second.keys())
            if (!sameValue(first.value(key), second.value(key))) return false;
        return true;
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray first = a.toArray();
        const QJsonArray second = b.toArray();
        if (first.size() != second.size()) return false;
        for (qsizetype i = 0; i < first.size(); ++i)
            if (!sameValue(first.at(i), second.at(i))) return false;
        return true;
    }
    const auto first = moment(a);
    const auto second = moment(b);
    return first && second && *first == *second;
}

QJsonObject since(const QJsonObject& opened, const QJsonObject& edited) {
    QJsonObject changed;
    for (auto it = edited.begin(); it != edited.end(); ++it)
        if (!opened.contains(it.key()) || !sameValue(opened.value(it.key()), it.value()))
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
    };
    return labels.value(column, u"un campo"_s);
}

QString conflictMessage(const QJsonObject& current) {
    QStringList parts;
    for (auto it = current.begin(); it != current.end(); ++it)
        parts.append(u"«"_s + label(it.key()) + u"» ora è "_s + shown(it.value()));
    return u"Nel frattempo qualcun altro ha modificato questi dati: "_s + parts.join(u"; "_s) +
           u". Le tue modifiche non sono state salvate: controlla e salva di nuovo per sostituirli."_s;
}

} // namespace changedColumns
