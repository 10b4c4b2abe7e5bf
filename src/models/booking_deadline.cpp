/*
 * Holds the parsing, formatting and day-lock rule for the canteen booking deadline. parse turns
 * stored "HH:MM[:SS]" text into an hour and a minute; fromTenant feeds it the school's stored
 * value. The formatters and locksDay then work only from those two fields.
 */
#include "models/booking_deadline.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultHour = 9;
constexpr int defaultMinute = 30;

// A negative number such as "-5" is kept as it is; only text that does not convert takes the
// fallback.
int wholeNumberOr(const QString& part, int fallback) {
    bool ok = false;
    const int value = part.toInt(&ok);
    return ok ? value : fallback;
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

BookingDeadline BookingDeadline::parse(const std::optional<QString>& stored) {
    if (!stored) return {};
    const QStringList parts = stored->split(u':');
    if (parts.size() < 2) return {};
    // Example: "18:xx:00" splits into three parts and gives 18:30, while "18" gives only one part
    // and so gives 09:30.
    return {wholeNumberOr(parts.at(0), defaultHour), wholeNumberOr(parts.at(1), defaultMinute)};
}

BookingDeadline BookingDeadline::fromTenant(const std::optional<SchoolTenant>& tenant) {
    return parse(tenant ? tenant->canteenBookingDeadline : std::nullopt);
}

QString BookingDeadline::displayText() const {
    return twoDigits(hour) + u':' + twoDigits(minute);
}

QString BookingDeadline::storedText() const {
    return displayText() + u":00"_s;
}

QTime BookingDeadline::time() const {
    const QTime t(hour, minute);
    return t.isValid() ? t : QTime(defaultHour, defaultMinute);
}

bool BookingDeadline::hasPassed(QTime now) const {
    // The hour is compared first, so 10:05 has passed a 09:30 deadline even though its minute, 5,
    // is below 30.
    return now.hour() > hour || (now.hour() == hour && now.minute() >= minute);
}

bool BookingDeadline::locksDay(QDate day, const QDateTime& now) const {
    const QDate today = now.date();
    if (day < today) return true;
    return day == today && hasPassed(now.time());
}
