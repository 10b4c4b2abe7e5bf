#include "services/child_birthday.h"

using namespace Qt::StringLiterals;

namespace birthday {

namespace {

bool sameMonthAndDay(QDate a, QDate b) {
    return a.month() == b.month() && a.day() == b.day();
}

} // namespace

int ageInYears(QDate birth, QDate today) {
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --age;
    return age;
}

Mark markFor(QDate birth, QDate today) {
    if (sameMonthAndDay(birth, today)) return Mark::today;
    if (sameMonthAndDay(birth, today.addDays(1))) return Mark::tomorrow;
    return Mark::none;
}

QString bornOnText(const ChildInfo& info, QDate today) {
    const QDate birth = info.dateOfBirth.date();
    const QString ending = info.gender == u"F"_s ? u"a"_s : u"o"_s;
    return u"Nat"_s + ending + u" il: "_s + birth.toString(u"dd/MM/yyyy"_s) + u" ("_s +
           QString::number(ageInYears(birth, today)) + u" anni)"_s;
}

} // namespace birthday
