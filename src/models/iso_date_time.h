#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// The text forms in which dates and times travel to and from the backend.
namespace models {

// Parses ISO-8601 date-time text: a date alone (local midnight), or a date with a time separated by
// "T" or a blank, seconds and a fraction optional. A trailing "Z" or offset ("+00", "+0100", "+01:00")
// marks a moment in another zone; it is converted to local time. Anything else gives nullopt.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// The local moment of a day at a wall-clock time. A time the clocks skip on the spring-forward day moves
// forward past the gap by as much as it lay inside it (02:30 becomes 03:30 in Rome); a time that occurs
// twice on the fall-back day is its first occurrence (summer time). Every (day, time) pair becomes a
// moment here: Qt alone gives an invalid date-time inside the gap, which travels as an empty date.
QDateTime localMoment(QDate day, QTime time);

// Local wall-clock date-time without offset, milliseconds included: "2025-03-05T14:30:00.000".
QString toIsoLocalText(const QDateTime& dateTime);

// The date part of the local date-time text: "2025-03-05".
QString toDateText(const QDateTime& dateTime);
QString toDateText(QDate date);

// Hours and minutes, each padded to two digits: "09:05".
QString toHourMinuteText(QTime time);

// A new id made of a prefix, "_" and the time in milliseconds since the epoch ("class_1741181400000").
QString timestampId(const QString& prefix, qint64 msecsSinceEpoch);

} // namespace models
