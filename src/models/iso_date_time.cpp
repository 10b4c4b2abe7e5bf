#include "models/iso_date_time.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace models {

std::optional<QDateTime> parseIsoDateTime(QStringView text) {
    static const QRegularExpression pattern(uR"(^(\d{4})-(\d{2})-(\d{2}))"
                                            uR"((?:[Tt ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
                                            uR"( ?(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?)?$)"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;

    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid()) return std::nullopt;

    int millis = 0;
    if (match.hasCaptured(7)) {
        // Only milliseconds are kept; microseconds from the server are dropped.
        const QString fraction = match.captured(7).left(3).leftJustified(3, u'0');
        millis = fraction.toInt();
    }
    const QTime time(match.hasCaptured(4) ? number(4) : 0, match.hasCaptured(5) ? number(5) : 0,
                     match.hasCaptured(6) ? number(6) : 0, millis);
    if (!time.isValid()) return std::nullopt;

    if (match.hasCaptured(8)) return QDateTime(date, time, Qt::UTC).toLocalTime();
    if (match.hasCaptured(9)) {
        const int minutes = match.hasCaptured(11) ? number(11) : 0;
        if (minutes > 59) return std::nullopt;
        const int sign = match.capturedView(9) == u"-" ? -1 : 1;
        const int offset = sign * (number(10) * 3600 + minutes * 60);
        return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
    }
    return localMoment(date, time);
}

QDateTime localMoment(QDate day, QTime time) {
    if (!day.isValid() || !time.isValid()) return QDateTime(day, time);
    // Qt's own pick for a repeated time follows the C library's last guess, so both are tried here: the
    // offset in force the day before first, then the one the day after (they differ across a change).
    const QDateTime wall(day, time, Qt::UTC);
    const QDateTime first = wall.addSecs(-QDateTime(day.addDays(-1), time).offsetFromUtc()).toLocalTime();
    if (first.date() == day && first.time() == time) return first;
    const QDateTime second = wall.addSecs(-QDateTime(day.addDays(1), time).offsetFromUtc()).toLocalTime();
    if (second.date() == day && second.time() == time) return second;
    // A time the spring change skips: with the offset before the change it lands as far past the gap.
    return first;
}

QString toIsoLocalText(const QDateTime& dateTime) {
    return dateTime.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
}

QString toDateText(const QDateTime& dateTime) {
    return toDateText(dateTime.toLocalTime().date());
}

QString toDateText(QDate date) {
    return date.toString(u"yyyy-MM-dd"_s);
}

QString toHourMinuteText(QTime time) {
    return u"%1:%2"_s.arg(time.hour(), 2, 10, QChar(u'0')).arg(time.minute(), 2, 10, QChar(u'0'));
}

QString timestampId(const QString& prefix, qint64 msecsSinceEpoch) {
    return prefix + u'_' + QString::number(msecsSinceEpoch);
}

} // namespace models
