#pragma once

// Query string → ParsedQuery. Decodes `%XX` and `+` (space) first, then parses the
// select tree, filters (with `not.`, `or=()`/`and()` nesting, quoted lists), order, limit
// and offset. Throws ApiError PGRST100 on any syntax error.

#include "rest/query_model.h"

#include <QByteArray>

namespace server {

class QueryParser {
public:
    static ParsedQuery parse(const QByteArray& rawQuery);

    // Exposed for tests and for the single-parameter helpers.
    static QList<QPair<QString, QString>> decodePairs(const QByteArray& rawQuery);
    static QList<SelectItem> parseSelect(const QString& text);
    static FilterNode parseFilter(const QString& column, const QString& value);
    static FilterNode parseLogic(const QString& key, const QString& value);
    static QList<OrderTerm> parseOrder(const QString& text);
};

} // namespace server
