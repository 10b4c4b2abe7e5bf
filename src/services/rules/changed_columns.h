#pragma once

// What a form changed since it opened, as columns of one row. A form keeps the row's columns as it opened
// with them; a save sends only those the person changed, so a column someone else changed meanwhile and
// this person did not touch stays as the other wrote it.
//
// Values are compared by the column's type as the backend stores it (`kindOf`): a text is only ever a
// text, however it starts; a day, a moment and a time of day are read as such only in columns of those
// types.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace changedColumns {

enum class Kind {
    Text,      // none and "" are the same (a form shows an empty field for both)
    Day,       // "2021-05-03" and "2021-05-03T00:00:00" are one day
    Moment,    // an instant; without a zone it is UTC
    ClockTime, // "11:30" and "11:30:00" are one time
    Number,    // 0 is not none
    Flag,      // false and none are the same (a switch off)
    Items,     // a list whose order means nothing (ids); none is an empty list
    List,      // a list in order; none is an empty list
    Days,      // a map keyed by weekday ("1" Monday), each day compared by itself
};

// The type of `table`'s `column`; a column not listed is a text.
Kind kindOf(const QString& table, const QString& column);

// Two values of one column, as a form holds them and as the backend answers them.
bool sameValue(Kind kind, const QJsonValue& a, const QJsonValue& b);

// The columns of `edited` whose value differs from `opened`'s (a column `opened` lacks counts as changed).
QJsonObject since(const QString& table, const QJsonObject& opened, const QJsonObject& edited);

// The weekdays (keys) of two `Days` maps whose days differ.
QStringList changedDays(const QJsonValue& a, const QJsonValue& b);

// The Italian name of a column, as a person reads it in a message ("Allergie e note").
QString label(const QString& column);

// What a person reads when others changed `current`'s columns of `table` since the form opened: which
// fields (for a map of days, which days) and what they hold now, and that nothing was saved.
QString conflictMessage(const QString& table, const QJsonObject& current);

} // namespace changedColumns
