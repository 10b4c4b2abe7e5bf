/*
 * Computes a child's age in whole years or months between two dates and builds the Italian texts
 * for birthday marks, roster rows and the child's page, always from the calendar day of the stored
 * birth date.
 */
#include "services/rules/child_birthday.h"

using namespace Qt::StringLiterals;

namespace birthday {

namespace {

bool sameMonthAndDay(QDate a, QDate b) {
    return a.month() == b.month() && a.day() == b.day();
}

QString bornOnPrefix(const ChildInfo& info) {
    // Any gender other than exactly "F", empty included, takes the masculine ending.
    const QString ending = info.gender == u"F"_s ? u"a"_s : u"o"_s;
    return u"Nat"_s + ending + u" il: "_s + info.dateOfBirth.date().toString(u"dd/MM/yyyy"_s);
}

QString monthsText(int months) {
    return QString::number(months) + (months == 1 ? u" mese"_s : u" mesi"_s);
}

} // namespace

int ageInYears(QDate birth, QDate today) {
    int age = today.year() - birth.year();
    // Born 2021-03-05: on 2025-03-04 this gives 4 − 1 = 3, and on 2025-03-05 it gives 4.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --age;
    return age;
}

Mark markFor(QDate birth, QDate today) {
    if (sameMonthAndDay(birth, today)) return Mark::today;
    // Tomorrow is compared by month and day only, so a 31 December birth is marked tomorrow on 30
    // December of any year.
    if (sameMonthAndDay(birth, today.addDays(1))) return Mark::tomorrow;
    return Mark::none;
}

QString bornOnText(const ChildInfo& info, QDate today) {
    return bornOnPrefix(info) + u" ("_s + QString::number(ageInYears(info.dateOfBirth.date(), today)) +
           u" anni)"_s;
}

int ageInMonths(QDate birth, QDate today) {
    int months = (today.year() - birth.year()) * 12 + today.month() - birth.month();
    // Born 2021-03-05, on 2024-05-04: 36 + 2 − 1 = 37, which `ageText` shows as "3 anni e 1 mese".
    if (today.day() < birth.day()) --months;
    return months;
}

QString ageText(int months) {
    if (months < 12) return monthsText(months);
    const int years = months / 12;
    const int rest = months % 12;
    QString text = QString::number(years) + (years == 1 ? u" anno"_s : u" anni"_s);
    if (rest != 0) text += u" e "_s + monthsText(rest);
    return text;
}

QString bornOnWithAgeText(const ChildInfo& info, QDate today) {
    return bornOnPrefix(info) + u" ("_s + ageText(ageInMonths(info.dateOfBirth.date(), today)) + u")"_s;
}

QString titleWithAge(const ChildInfo& info, QDate today) {
    return info.fullName() + u" ("_s + ageText(ageInMonths(info.dateOfBirth.date(), today)) + u")"_s;
}

} // namespace birthday
