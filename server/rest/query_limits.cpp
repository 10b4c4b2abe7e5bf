#include "rest/query_limits.h"

#include "rest/api_error.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

// Output keys of `items` read from `table` (null when the table is unknown: each item then counts one),
// and the embeddings among them.
void measure(const TableDef* table, const QList<SelectItem>& items, qsizetype& columns, int& embeds) {
    for (const auto& item : items) {
        switch (item.type) {
        case SelectItem::Type::Star:
            columns += table ? table->columns.size() : 1;
            break;
        case SelectItem::Type::Column:
            ++columns;
            break;
        case SelectItem::Type::Embed: {
            ++embeds;
            const TableDef* target = nullptr;
            if (table) {
                const auto relations = Schema::instance().relations(table->name, item.name, item.hint);
                if (!relations.isEmpty()) target = Schema::instance().table(relations.first().toTable);
            }
            measure(target, item.children, columns, embeds);
            break;
        }
        }
    }
}

} // namespace

void QueryLimits::checkSelect(const TableDef& table, const QList<SelectItem>& items) const {
    // No select is the table's own columns: never more than the table holds.
    if (items.isEmpty()) return;
    qsizetype columns = 0;
    int embeds = 0;
    measure(&table, items, columns, embeds);
    if (embeds > maxEmbeds)
        throw ApiError::parse(u"too many embedded tables in select"_s,
                              u"%1 embedded tables, at most %2 are accepted"_s.arg(embeds).arg(maxEmbeds));
    if (columns > maxSelectColumns)
        throw ApiError::parse(
            u"select list too long"_s,
            u"%1 columns once expanded, at most %2 are accepted"_s.arg(columns).arg(maxSelectColumns));
}

} // namespace server
