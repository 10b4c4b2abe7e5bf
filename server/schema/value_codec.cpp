/*
 * Checks client JSON against a column's kind and rewrites it into one canonical form, maps
 * canonical values to and from the values bound into and read from SQL, and turns filter literal
 * text into bound values. normalize checks the JSON shape and hands temporal text to the
 * canonical* parsers. toStorage and fromStorage are inverse mappings keyed on the same kind.
 * filterValue reuses the same parsers, so a filter literal produces the same text a stored value
 * has. A value of the wrong JSON shape and a string that is not a valid date or time raise
 * different ApiError kinds.
 */
#include "schema/value_codec.h"

#include "rest/api_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Renders any JSON value as text, both for error messages and for storing JSON kinds. Whole
// numbers below 9e15 print without an exponent: 1e15 gives "1000000000000000", not "1e+15". Null
// and undefined both give "null".
QString jsonText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::abs(d) < 9e15) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return u"null"_s;
    }
}

// The sent value has the wrong JSON shape for the kind, such as a number for a text column; the
// message names the type through columnKindTypeName.
[[noreturn]] void wrongKind(ColumnKind kind, const QString& text) {
    throw ApiError(ApiErrorKind::InvalidTextRepresentation,
                   u"invalid input syntax for type %1: \"%2\""_s.arg(columnKindTypeName(kind), text));
}

// The value is a string but not a valid date or time, so it raises a different error kind from
// wrongKind.
[[noreturn]] void badTemporal(ColumnKind kind, const QString& text) {
    throw ApiError(ApiErrorKind::InvalidDateTime,
                   u"invalid input syntax for type %1: \"%2\""_s.arg(columnKindTypeName(kind), text));
}

// Accepts only finite, integral doubles within about ±9.2e18, close to the qint64 limits; 2.5, "2"
// and true all give nullopt.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 9.2e18) return std::nullopt;
    return v.toInteger(static_cast<qint64>(d));
}

// Pads to two digits, so 7 becomes "07".
QString two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Trailing zeros of the fraction are dropped, so "500000" and "5" both end in ".5", and equal
// instants give equal text. The year is padded to four digits.
QString formatStamp(const QDate& date, const QTime& time, QString fraction) {
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = u"%1-%2-%3T%4:%5:%6"_s.arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(two(date.month()), two(date.day()), two(time.hour()), two(time.minute()),
                            two(time.second()));
    if (!fraction.isEmpty()) text += u'.' + fraction;
    return text;
}

} // namespace

// Takes YYYY-MM-DD, optionally followed by T or a space and anything at all. The date must exist
// in the calendar, so month 13 or day 30 of February is rejected. Only the first ten characters
// are returned, so any time part is dropped.
std::optional<QString> ValueCodec::canonicalDate(const QString& text) {
    static const QRegularExpression re(u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ].*)?$"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    return m.captured(0).left(10);
}

// Hours, minutes and seconds are optional; an empty capture reads as 0 through toInt. The zone may
// be Z, ±HH, ±HHMM or ±HH:MM.
std::optional<QString> ValueCodec::canonicalTimestamp(const QString& text, bool withTimeZone) {
    static const QRegularExpression re(
        u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?\\s*"
        "(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The fraction is cut to microseconds, not rounded: ".1234567" keeps "123456".
    const QString fraction = m.captured(7).left(6);
    // Without a time zone, a zone suffix is accepted but not applied.
    if (!withTimeZone) return formatStamp(date, time, fraction);

    int offsetSeconds = 0;
    const QString zone = m.captured(8);
    // Example: "+05:30" becomes digits "0530", hours 5 and minutes 30, giving 19800 seconds. "-08"
    // gives -28800.
    if (!zone.isEmpty() && zone.compare(u"Z"_s, Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone.mid(1)).remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 15 || minutes > 59) return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    // The value is shifted to UTC so equal instants give equal text: "10:00+02:00" becomes
    // "08:00:00+00:00". The fraction is passed on separately and is unchanged, because offsets are
    // whole minutes.
    const QDateTime utc = QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
    return formatStamp(utc.date(), utc.time(), fraction) + u"+00:00"_s;
}

std::optional<QString> ValueCodec::canonicalTime(const QString& text) {
    // As the database reads a time: one or two digits for hours and minutes, optional seconds with an
    // optional fraction, blanks around; kept as "HH:MM:SS[.ffffff]" so equal times compare and sort alike.
    static const QRegularExpression re(u"^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,6})\\d*)?)?$"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // Missing seconds read as 0, so "9:5" becomes "09:05:00".
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.captured(3).toInt();
    QString fraction = m.captured(4);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    // 24:00:00 is the end of the day, the one time past 23:59:59 a time column holds.
    const bool endOfDay = hours == 24 && minutes == 0 && seconds == 0 && fraction.isEmpty();
    // QTime rejects hour 24, so the end-of-day case must be tested before the validity check.
    if (!endOfDay && !QTime(hours, minutes, seconds).isValid()) return std::nullopt;
    QString canonical = u"%1:%2:%3"_s.arg(two(hours), two(minutes), two(seconds));
    if (!fraction.isEmpty()) canonical += u'.' + fraction;
    return canonical;
}

// Reads microseconds because QDateTime holds only milliseconds. The date and time come from the
// millisecond value, and the six-digit microsecond remainder becomes the fraction. Example: a
// remainder of 123000 ends as ".123" after formatStamp trims the zeros.
QString ValueCodec::nowTimestamptz() {
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(micros / 1000, QTimeZone::utc());
    const QString fraction = QStringLiteral("%1").arg(micros % 1000000, 6, 10, QLatin1Char('0'));
    return formatStamp(utc.date(), utc.time(), fraction) + u"+00:00"_s;
}

QJsonValue ValueCodec::normalize(const ColumnDef& column, const QJsonValue& sent) {
    // Null and undefined pass for every kind before any kind check, so whether a column is
    // required is not checked here.
    if (sent.isNull() || sent.isUndefined()) return QJsonValue(QJsonValue::Null);
    const ColumnKind kind = column.kind;
    switch (kind) {
    case ColumnKind::Text:
        if (!sent.isString()) wrongKind(kind, jsonText(sent));
        return sent;
    case ColumnKind::Bool:
        if (!sent.isBool()) wrongKind(kind, jsonText(sent));
        return sent;
    // 3.0 is accepted and returned as the integer 3; 3.5 is rejected.
    case ColumnKind::Int: {
        const auto n = wholeNumber(sent);
        if (!n) wrongKind(kind, jsonText(sent));
        return QJsonValue(*n);
    }
    case ColumnKind::Numeric:
        // Only JSON numbers are accepted; a numeric string such as "3.5" is refused.
        if (!sent.isDouble() || !std::isfinite(sent.toDouble())) wrongKind(kind, jsonText(sent));
        return QJsonValue(sent.toDouble());
    case ColumnKind::Date: {
        if (!sent.isString()) wrongKind(kind, jsonText(sent));
        const auto c = canonicalDate(sent.toString());
        if (!c) badTemporal(kind, sent.toString());
        return *c;
    }
    case ColumnKind::Timestamp:
    case ColumnKind::Timestamptz: {
        if (!sent.isString()) wrongKind(kind, jsonText(sent));
        const auto c = canonicalTimestamp(sent.toString(), kind == ColumnKind::Timestamptz);
        if (!c) badTemporal(kind, sent.toString());
        return *c;
    }
    case ColumnKind::Time: {
        if (!sent.isString()) wrongKind(kind, jsonText(sent));
        const auto c = canonicalTime(sent.toString());
        if (!c) badTemporal(kind, sent.toString());
        return *c;
    }
    case ColumnKind::Json:
        // Must be an object; arrays and scalars are rejected for this kind.
        if (!sent.isObject()) wrongKind(kind, jsonText(sent));
        return sent;
    case ColumnKind::TextArray: {
        if (!sent.isArray()) wrongKind(kind, jsonText(sent));
        // Every element must be a string, and the error quotes the whole array, not the element
        // that failed.
        for (const auto& item : sent.toArray())
            if (!item.isString()) wrongKind(kind, jsonText(sent));
        return sent;
    }
    case ColumnKind::JsonArray: {
        if (!sent.isArray()) wrongKind(kind, jsonText(sent));
        for (const auto& item : sent.toArray())
            if (!item.isObject()) wrongKind(kind, jsonText(sent));
        return sent;
    }
    }
    // Reached only for a value outside the enumerators, since each case above returns or throws.
    return sent;
}

// Expects a value that has already gone through normalize. Null binds as a null string-typed
// QVariant. Bools become 0/1, JSON kinds become compact text, and text and temporal kinds bind as
// their string.
QVariant ValueCodec::toStorage(const ColumnDef& column, const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return QVariant(QMetaType::fromType<QString>());
    switch (column.kind) {
    case ColumnKind::Bool:
        return QVariant(qint64(v.toBool() ? 1 : 0));
    case ColumnKind::Int:
        return QVariant(v.toInteger());
    case ColumnKind::Numeric:
        return QVariant(v.toDouble());
    case ColumnKind::Json:
    case ColumnKind::TextArray:
    case ColumnKind::JsonArray:
        return QVariant(jsonText(v));
    default:
        return QVariant(v.toString());
    }
}

// The inverse of toStorage. A nonzero integer reads back as true, and stored JSON text is parsed
// again. Text that does not parse as an array or object comes back as null.
QJsonValue ValueCodec::fromStorage(const ColumnDef& column, const QVariant& stored) {
    if (stored.isNull()) return QJsonValue(QJsonValue::Null);
    switch (column.kind) {
    case ColumnKind::Bool:
        return stored.toLongLong() != 0;
    case ColumnKind::Int:
        return QJsonValue(stored.toLongLong());
    case ColumnKind::Numeric:
        return QJsonValue(stored.toDouble());
    case ColumnKind::Json:
    case ColumnKind::TextArray:
    case ColumnKind::JsonArray: {
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (doc.isArray()) return doc.array();
        if (doc.isObject()) return doc.object();
        return QJsonValue(QJsonValue::Null);
    }
    default:
        return stored.toString();
    }
}

QVariant ValueCodec::filterValue(const ColumnDef& column, const QString& text) {
    const ColumnKind kind = column.kind;
    switch (kind) {
    case ColumnKind::Int: {
        bool ok = false;
        // Blanks around the literal are allowed, so " 42 " gives 42; "4.2" is rejected.
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok) wrongKind(kind, text);
        return QVariant(n);
    }
    case ColumnKind::Numeric: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok) wrongKind(kind, text);
        return QVariant(d);
    }
    case ColumnKind::Bool: {
        // Accepts several case-insensitive spellings, mapped to the same 0/1 integers that
        // toStorage stores.
        const QString t = text.trimmed().toLower();
        if (t == u"true"_s || t == u"t"_s || t == u"1"_s || t == u"yes"_s || t == u"on"_s)
            return QVariant(qint64(1));
        if (t == u"false"_s || t == u"f"_s || t == u"0"_s || t == u"no"_s || t == u"off"_s)
            return QVariant(qint64(0));
        // wrongKind never returns, so control cannot fall through into the Date case.
        wrongKind(kind, text);
    }
    case ColumnKind::Date: {
        // Filter literals go through the same canonical parsers as stored values, so comparisons
        // against stored text line up.
        const auto c = canonicalDate(text);
        if (!c) badTemporal(kind, text);
        return *c;
    }
    case ColumnKind::Timestamp:
    case ColumnKind::Timestamptz: {
        const auto c = canonicalTimestamp(text, kind == ColumnKind::Timestamptz);
        if (!c) badTemporal(kind, text);
        return *c;
    }
    case ColumnKind::Time: {
        const auto c = canonicalTime(text);
        if (!c) badTemporal(kind, text);
        return *c;
    }
    default:
        // Text, Json and array kinds bind the literal text exactly as given.
        return text;
    }
}

} // namespace server
