/*
 * Stateless text helpers for the data API query string. renderValue turns a QVariant into the text
 * the server parses and hands JSON values to renderJson. renderQuotedList renders each list item
 * and quotes it with quoteItem. The two strip functions drop blanks outside double quotes, and
 * encodeQuery percent-encodes each key and value and joins the pairs.
 */
#include "supabase/query_encoding.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace supabase::encoding {

namespace {

// Strings come back unquoted. Arrays and objects come back as compact JSON.
QString renderJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        // Numbers go through renderValue's double branch, so 3.0 renders as "3", not "3.0".
        return renderValue(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    // Reached only for a type outside the cases above.
    return {};
}

} // namespace

QString encodeQuery(const QueryItems& items) {
    QStringList parts;
    parts.reserve(items.size());
    for (const auto& [key, value] : items) {
        // With no exclusions, everything but unreserved characters is encoded: "a+b" becomes
        // "a%2Bb" and "in.(1,2)" becomes "in.%281%2C2%29".
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return parts.join(u'&');
}

QString stripBlanks(const QString& columns) {
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QChar c = columns.at(i);
        // Inside quotes, a backslash copies the next character too, so \" does not end the quoted
        // run. Outside quotes, a backslash is an ordinary character.
        if (c == u'\\' && quoted && i + 1 < columns.size()) {
            out.append(c);
            out.append(columns.at(++i));
            continue;
        }
        // The quote itself is kept. It toggles before the blank test, so a blank right after an
        // opening quote is kept.
        if (c == u'"') quoted = !quoted;
        if (!quoted && c.isSpace()) continue;
        out.append(c);
    }
    return out;
}

QString stripBlanksAroundSeparators(const QString& expression) {
    const auto isSeparator = [](QChar c) { return c == u',' || c == u'(' || c == u')'; };
    QString out;
    out.reserve(expression.size());
    bool quoted = false;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        // Inside quotes everything is copied, separators and blanks included, until an unescaped
        // closing quote.
        if (quoted) {
            out.append(c);
            if (c == u'\\' && i + 1 < expression.size())
                out.append(expression.at(++i));
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') quoted = true;
        if (isSeparator(c)) {
            // Blanks before a separator are removed from the output already built, and those after
            // it are skipped: "a , b" becomes "a,b".
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            out.append(c);
            while (i + 1 < expression.size() && expression.at(i + 1).isSpace())
                ++i;
            continue;
        }
        out.append(c);
    }
    // Also drops blanks at either end that sit next to no separator.
    return out.trimmed();
}

QString renderValue(const QVariant& value) {
    if (!value.isValid()) return u"null"_s;
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return u"null"_s;
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        // FloatingPointShortest gives the shortest text that reads back to the same double.
        // QString::number always uses a dot: 2.5 gives "2.5".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Includes milliseconds, unlike the date-only form above.
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QJsonValue:
        return renderJson(value.toJsonValue());
    case QMetaType::QJsonArray:
        return renderJson(value.toJsonArray());
    case QMetaType::QJsonObject:
        return renderJson(value.toJsonObject());
    default:
        // Integers and text take QVariant's own string conversion; a QString comes back as is.
        return value.toString();
    }
}

QString quoteItem(const QString& item) {
    QString escaped = item;
    // Backslashes are escaped first, so those added for quotes are not doubled: a"b becomes
    // "a\"b".
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(u'"', u"\\\""_s);
    return u'"' + escaped + u'"';
}

bool isList(const QVariant& value) {
    const int id = value.metaType().id();
    // A QJsonValue counts only when it holds an array.
    if (id == QMetaType::QVariantList || id == QMetaType::QStringList || id == QMetaType::QJsonArray)
        return true;
    return id == QMetaType::QJsonValue && value.toJsonValue().isArray();
}

QString renderQuotedList(const QVariant& list) {
    QVariantList items;
    switch (list.metaType().id()) {
    case QMetaType::QJsonArray:
        items = list.toJsonArray().toVariantList();
        break;
    case QMetaType::QJsonValue:
        items = list.toJsonValue().toArray().toVariantList();
        break;
    default:
        items = list.toList();
    }
    QStringList parts;
    parts.reserve(items.size());
    for (const QVariant& item : std::as_const(items))
        parts.append(quoteItem(renderValue(item)));
    return parts.join(u',');
}

} // namespace supabase::encoding
