#pragma once

// Text forms of the data API's query string: values as the server parses them,
// quoting of list items, and a query string where every reserved character,
// `+` included, is percent-encoded (the server reads a bare `+` as a blank).

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace supabase::encoding {

using QueryItems = QList<std::pair<QString, QString>>;

// "k=v&k2=v2" with every key and value percent-encoded except A-Z a-z 0-9 - . _ ~
QString encodeQuery(const QueryItems& items);

// Drops blanks outside double quotes: "*, a(b, c)" -> "*,a(b,c)".
QString stripBlanks(const QString& columns);

// Drops blanks next to `,` `(` `)` outside double quotes, keeping those inside values:
// "a.is.null, name.eq.Sezione Gialla" -> "a.is.null,name.eq.Sezione Gialla".
QString stripBlanksAroundSeparators(const QString& expression);

// A filter value: null/true/false, numbers in C locale, dates and times in ISO-8601, text as is.
QString renderValue(const QVariant& value);

// A list item in double quotes with `"` and `\` escaped.
QString quoteItem(const QString& item);

// `"a","b"` from any list held in a QVariant (QVariantList, QStringList, QJsonArray); empty when not a list.
QString renderQuotedList(const QVariant& list);

bool isList(const QVariant& value);

} // namespace supabase::encoding
