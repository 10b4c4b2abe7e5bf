#pragma once

// What a form changed since it opened, as columns of one row. A form keeps the row's columns as it opened
// with them; a save sends only those the person changed, so a column someone else changed meanwhile and
// this person did not touch stays as the other wrote it.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace changedColumns {

// The columns of `edited` whose value differs from `opened`'s (a column `opened` lacks counts as changed).
QJsonObject since(const QJsonObject& opened, const QJsonObject& edited);

// Two values of one column, as a form holds them and as the backend answers them: equal texts, or equal
// moments written two ways ("2021-05-03" and "2021-05-03T00:00:00"), or equal JSON.
bool sameValue(const QJsonValue& a, const QJsonValue& b);

// The Italian name of a column, as a person reads it in a message ("Allergie e note").
QString label(const QString& column);

// What a person reads when others changed `current`'s columns since the form opened: which fields and
// what they hold now, and that nothing was saved.
QString conflictMessage(const QJsonObject& current);

} // namespace changedColumns
