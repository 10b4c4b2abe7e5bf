#pragma once

// Italian dates and times. Patterns may be written with ICU letters (EEEE, EEE, MMMM, yyyy, HH:mm…);
// they are mapped to Qt's (EEEE → dddd, EEE/E → ddd) and formatted with the it_IT locale.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace ItalianDate {

QLocale locale();
// The Qt pattern for an ICU pattern; quoted literals ('alle ore') are kept.
QString toQtPattern(const QString& icuPattern);

QString format(const QDate& date, const QString& icuPattern);
QString format(const QDateTime& moment, const QString& icuPattern);
QString format(const QTime& time, const QString& icuPattern);

// Month and weekday names ("gennaio", "lunedì"); Qt numbering (month 1-12, day 1 = Monday).
QString monthName(int month, QLocale::FormatType type = QLocale::LongFormat);
QString dayName(int weekday, QLocale::FormatType type = QLocale::LongFormat);
// The first letter in upper case ("Lunedì 3 marzo") for headings.
QString capitalized(const QString& text);

} // namespace ItalianDate
