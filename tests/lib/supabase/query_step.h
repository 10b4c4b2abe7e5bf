#pragma once

// A step that shapes a query, carried by the data tables of the query tests; its type is declared once,
// as the tests compile together.

#include "supabase/query_builder.h"

#include <QMetaType>
#include <functional>

using QueryStep = std::function<void(supabase::QueryBuilder&)>;
Q_DECLARE_METATYPE(QueryStep)
