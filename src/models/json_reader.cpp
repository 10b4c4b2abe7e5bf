/*
 * Implements the typed column readers that the records' fromJson functions call on one backend
 * row. Each accessor first resolves the raw value, trying the column and then the fallback key. It
 * then checks the JSON kind and either returns the value, returns a default or nullopt, or throws
 * ReadError through fail(). Error messages name whichever key actually held the bad value, found
 * by columnName(). The integer readers and jsonValueText share isWholeNumber, so a number such as
 * 3.0 reads as 3 in both.
 */
#include "models/json_reader.h"

#include "models/iso_date_time.h"

#include <QJsonDocument>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace models {

namespace {

// A missing key and an explicit JSON null both count as absent in every reader below.
bool isAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// Accepts finite numbers with no fractional part and a magnitude below 9e15, so the later qint64
// cast is exact: 3.0 passes, while 3.5 and 1e16 fail.
bool isWholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number &&
           std::abs(number) < 9.0e15; // well inside the exactly representable range
}

} // namespace

JsonReader::JsonReader(const QJsonObject& row, QString table)
    : m_row(row)
    , m_table(std::move(table)) {}

QJsonValue JsonReader::value(const QString& column, const QString& fallbackKey) const {
    const QJsonValue primary = m_row.value(column);
    // When both keys are absent, the column's own value is returned, so a stored null stays null
    // rather than becoming undefined.
    if (!isAbsent(primary) || fallbackKey.isEmpty()) return primary;
    const QJsonValue fallback = m_row.value(fallbackKey);
    return isAbsent(fallback) ? primary : fallback;
}

bool JsonReader::has(const QString& column, const QString& fallbackKey) const {
    return !isAbsent(value(column, fallbackKey));
}

// Picks the key for error messages. The fallback key is chosen only when the column is absent and
// the fallback is present, which matches the value that value() returned.
QString JsonReader::columnName(const QString& column, const QString& fallbackKey) const {
    if (fallbackKey.isEmpty() || !isAbsent(m_row.value(column))) return column;
    return isAbsent(m_row.value(fallbackKey)) ? column : fallbackKey;
}

void JsonReader::fail(const QString& column, const QString& reason) const {
    throw ReadError(m_table, column, reason);
}

QString JsonReader::requiredText(const QString& column, const QString& fallbackKey) const {
    const QJsonValue v = value(column, fallbackKey);
    // A missing value is reported under the column name, even when a fallback key was also tried.
    if (isAbsent(v)) fail(column, u"missing"_s);
    if (!v.isString()) fail(columnName(column, fallbackKey), u"not text"_s);
    return v.toString();
}

std::optional<QString> JsonReader::optionalText(const QString& column, const QString& fallbackKey) const {
    const QJsonValue v = value(column, fallbackKey);
    if (isAbsent(v)) return std::nullopt;
    if (!v.isString()) fail(columnName(column, fallbackKey), u"not text"_s);
    return v.toString();
}

QString JsonReader::text(const QString& column, const QString& defaultValue,
                         const QString& fallbackKey) const {
    return optionalText(column, fallbackKey).value_or(defaultValue);
}

bool JsonReader::flag(const QString& column, bool defaultValue, const QString& fallbackKey) const {
    const QJsonValue v = value(column, fallbackKey);
    if (isAbsent(v)) return defaultValue;
    if (!v.isBool()) fail(columnName(column, fallbackKey), u"not a flag"_s);
    return v.toBool();
}

// Goes through optionalInt, so a present value that is not whole throws "not a whole number"
// before the missing check runs.
qint64 JsonReader::requiredInt(const QString& column) const {
    const auto v = optionalInt(column);
    if (!v) fail(column, u"missing"_s);
    return *v;
}

std::optional<qint64> JsonReader::optionalInt(const QString& column) const {
    const QJsonValue v = m_row.value(column);
    if (isAbsent(v)) return std::nullopt;
    if (!isWholeNumber(v)) fail(column, u"not a whole number"_s);
    return static_cast<qint64>(v.toDouble());
}

qint64 JsonReader::integer(const QString& column, qint64 defaultValue) const {
    return optionalInt(column).value_or(defaultValue);
}

// Unlike the integer readers, this accepts fractions; whole numbers pass too, since every JSON
// number is a double.
double JsonReader::requiredNumber(const QString& column) const {
    const QJsonValue v = m_row.value(column);
    if (isAbsent(v)) fail(column, u"missing"_s);
    if (!v.isDouble()) fail(column, u"not a number"_s);
    return v.toDouble();
}

// requiredText already throws on a missing or non-text value, so only a parse failure is reported
// here, with the raw text appended.
QDateTime JsonReader::requiredDateTime(const QString& column) const {
    const QString raw = requiredText(column);
    const auto parsed = parseIsoDateTime(raw);
    if (!parsed) fail(column, u"not a date-time: "_s + raw);
    return *parsed;
}

std::optional<QDateTime> JsonReader::optionalDateTime(const QString& column,
                                                      const QString& fallbackKey) const {
    const auto raw = optionalText(column, fallbackKey);
    if (!raw) return std::nullopt;
    const auto parsed = parseIsoDateTime(*raw);
    if (!parsed) fail(columnName(column, fallbackKey), u"not a date-time: "_s + *raw);
    return parsed;
}

std::optional<QJsonArray> JsonReader::optionalArray(const QString& column) const {
    const QJsonValue v = m_row.value(column);
    if (isAbsent(v)) return std::nullopt;
    if (!v.isArray()) fail(column, u"not a list"_s);
    return v.toArray();
}

std::optional<QStringList> JsonReader::optionalTextList(const QString& column) const {
    const auto array = optionalArray(column);
    if (!array) return std::nullopt;
    QStringList list;
    list.reserve(array->size());
    for (const QJsonValue& element : *array) {
        if (!element.isString()) fail(column, u"list element not text"_s);
        list.append(element.toString());
    }
    return list;
}

std::optional<QJsonObject> JsonReader::optionalObject(const QString& column) const {
    const QJsonValue v = m_row.value(column);
    if (isAbsent(v)) return std::nullopt;
    if (!v.isObject()) fail(column, u"not an object"_s);
    return v.toObject();
}

// Never throws: any present value, arrays and objects included, becomes text through
// jsonValueText.
std::optional<QString> JsonReader::lenientText(const QString& column) const {
    const QJsonValue v = m_row.value(column);
    if (isAbsent(v)) return std::nullopt;
    return jsonValueText(v);
}

std::optional<QDateTime> JsonReader::lenientDateTime(const QString& column) const {
    const auto raw = lenientText(column);
    if (!raw) return std::nullopt;
    const auto parsed = parseIsoDateTime(*raw);
    if (!parsed) fail(column, u"not a date-time: "_s + *raw);
    return parsed;
}

// For example, "08:30:15" splits into three parts and gives 08:30, dropping the seconds. "8" has
// one part and gives nullopt. "25:00" parses as numbers, but QTime rejects hour 25, so it throws.
std::optional<QTime> JsonReader::timeOfDay(const QString& column) const {
    const auto raw = lenientText(column);
    if (!raw || raw->isEmpty()) return std::nullopt;
    const QStringList parts = raw->split(u':');
    if (parts.size() < 2) return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.at(0).toInt(&hourOk);
    const int minute = parts.at(1).toInt(&minuteOk);
    if (!hourOk || !minuteOk) fail(column, u"not a time of day: "_s + *raw);
    const QTime time(hour, minute);
    if (!time.isValid()) fail(column, u"not a time of day: "_s + *raw);
    return time;
}

std::optional<QString> JsonReader::joinedFullName(const QString& relation) const {
    const auto joined = optionalObject(relation);
    if (!joined) return std::nullopt;
    const JsonReader profile(*joined, relation);
    // A missing name part becomes empty, so a profile with only a first name gives that name
    // followed by a trailing blank.
    return profile.text(u"first_name"_s, QString()) + u' ' + profile.text(u"last_name"_s, QString());
}

// For example, 42.0 gives "42" and 0.1 gives "0.1". Arrays and objects give their compact JSON,
// and null or undefined give an empty string.
QString jsonValueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        // Numbers outside isWholeNumber's range fall through to the shortest form that
        // round-trips.
        if (isWholeNumber(value)) return QString::number(static_cast<qint64>(value.toDouble()));
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Row writers use this so that an empty optional reaches the backend as JSON null rather than as
// an omitted key.
QJsonValue textOrNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue hourMinuteOrNull(const std::optional<QTime>& time) {
    return time ? QJsonValue(toHourMinuteText(*time)) : QJsonValue(QJsonValue::Null);
}

} // namespace models
