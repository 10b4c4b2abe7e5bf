#pragma once

#include "models/read_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QTime>
#include <optional>

namespace models {

// Reads the columns of one backend row with the rules every record shares, so each record states only
// which columns are required and what the optional ones default to.
//
// "Absent" means the key is missing or holds null. A `fallbackKey` (the camel-case spelling some rows
// carry) is read only when the column itself is absent. A value of the wrong kind always throws
// ReadError naming the table and the column.
class JsonReader {
public:
    JsonReader(const QJsonObject& row, QString table);

    const QJsonObject& row() const { return m_row; }
    const QString& table() const { return m_table; }

    // The value under the column, else under the fallback key; undefined when both are absent.
    QJsonValue value(const QString& column, const QString& fallbackKey = {}) const;
    bool has(const QString& column, const QString& fallbackKey = {}) const;

    QString requiredText(const QString& column, const QString& fallbackKey = {}) const;
    std::optional<QString> optionalText(const QString& column, const QString& fallbackKey = {}) const;
    QString text(const QString& column, const QString& defaultValue, const QString& fallbackKey = {}) const;

    bool flag(const QString& column, bool defaultValue, const QString& fallbackKey = {}) const;

    // Whole numbers: a number with a fractional part is of the wrong kind.
    qint64 requiredInt(const QString& column) const;
    std::optional<qint64> optionalInt(const QString& column) const;
    qint64 integer(const QString& column, qint64 defaultValue) const;

    // Any number, whole or real.
    double requiredNumber(const QString& column) const;

    // Date-times: text parsed as ISO-8601; text that does not parse is of the wrong kind.
    QDateTime requiredDateTime(const QString& column) const;
    std::optional<QDateTime> optionalDateTime(const QString& column, const QString& fallbackKey = {}) const;

    std::optional<QStringList> optionalTextList(const QString& column) const;
    std::optional<QJsonArray> optionalArray(const QString& column) const;
    std::optional<QJsonObject> optionalObject(const QString& column) const;

    // Lenient reading: any present value counts as its text (numbers in decimal), absent gives nullopt.
    std::optional<QString> lenientText(const QString& column) const;
    // Lenient date-time: absent gives nullopt, otherwise the value's text must parse.
    std::optional<QDateTime> lenientDateTime(const QString& column) const;

    // A time of day stored as "HH:mm" or "HH:mm:ss": absent or empty text gives none, text without ":"
    // gives none, further parts are ignored; a part that is not a whole number throws.
    std::optional<QTime> timeOfDay(const QString& column) const;

    // An embedded profile (a to-one join such as "profiles(first_name, last_name)"): its first name, a
    // blank and its last name; nullopt when the join brought no row.
    std::optional<QString> joinedFullName(const QString& relation) const;

    [[noreturn]] void fail(const QString& column, const QString& reason) const;

private:
    QString columnName(const QString& column, const QString& fallbackKey) const;

    QJsonObject m_row;
    QString m_table;
};

// The text of a JSON value as a lenient reader takes it: strings as they are, whole numbers without
// a fraction, other numbers in their shortest form, flags as "true"/"false".
QString jsonValueText(const QJsonValue& value);

// Writing a row: an absent optional column is sent as null.
QJsonValue textOrNull(const std::optional<QString>& value);
QJsonValue hourMinuteOrNull(const std::optional<QTime>& time);

} // namespace models
