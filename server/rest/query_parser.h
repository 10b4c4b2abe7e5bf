#pragma once

// Query string → ParsedQuery. Decodes `%XX` and `+` (space) first, then parses the
// select tree, filters (with `not.`, `or=()`/`and()` nesting, quoted lists), order, limit
// and offset. Throws ApiError PGRST100 on any syntax error and on a query beyond `limits`
// (length and nesting are checked before anything is parsed). Every parse is linear in the
// length of the query.

#include "rest/query_limits.h"
#include "rest/query_model.h"

#include <QByteArray>

namespace server {

class QueryParser {
public:
    static ParsedQuery parse(const QByteArray& rawQuery, const QueryLimits& limits = {});

    // Exposed for tests and for the single-parameter helpers.
    static QList<QPair<QString, QString>> decodePairs(const QByteArray& rawQuery);
    static QList<SelectItem> parseSelect(const QString& text, const QueryLimits& limits = {});
    static FilterNode parseFilter(const QString& column, const QString& value,
                                  const QueryLimits& limits = {});
    static FilterNode parseLogic(const QString& key, const QString& value, const QueryLimits& limits = {});
    static QList<OrderTerm> parseOrder(const QString& text, const QueryLimits& limits = {});
};

} // namespace server
