#include "rest/select_plan.h"

#include "rest/api_error.h"
#include "schema/value_codec.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace server {

QList<SelectPlan::Output> SelectPlan::columnsOf(const TableDef& table, const QList<SelectItem>& items,
                                                bool allowEmbeds, QList<Embed>* embeds) {
    QList<Output> out;
    for (const auto& item : items) {
        switch (item.type) {
        case SelectItem::Type::Star:
            for (const auto& c : table.columns)
                out.append({c.name, c.name});
            break;
        case SelectItem::Type::Column:
            if (!table.hasColumn(item.name)) throw ApiError::unknownColumn(table.name, item.name);
            out.append({item.outputKey(), item.name});
            break;
        case SelectItem::Type::Embed: {
            const auto relations = allowEmbeds
                                       ? Schema::instance().relations(table.name, item.name, item.hint)
                                       : QList<RelationDef>{};
            if (relations.isEmpty())
                throw ApiError(
                    ApiErrorKind::NoRelation,
                    u"Could not find a relationship between '%1' and '%2' in the schema cache"_s.arg(
                        table.name, item.name),
                    u"Searched for a foreign key relationship between '%1' and '%2' in the schema "
                    "'public', but no matches were found."_s.arg(table.name, item.name));
            if (relations.size() > 1)
                throw ApiError(
                    ApiErrorKind::AmbiguousRelation,
                    u"Could not embed because more than one relationship was found for '%1' and '%2'"_s.arg(
                        table.name, item.name),
                    {}, u"Try changing '%1' to one of the foreign key columns"_s.arg(item.name));
            Embed e;
            e.key = item.outputKey();
            e.relation = relations.first();
            e.target = Schema::instance().table(e.relation.toTable);
            e.columns = columnsOf(*e.target, item.children, false, nullptr);
            embeds->append(e);
            break;
        }
        }
    }
    return out;
}

SelectPlan SelectPlan::plan(const TableDef& table, const QList<SelectItem>& items) {
    SelectPlan p;
    const QList<SelectItem> effective =
        items.isEmpty() ? QList<SelectItem>{SelectItem{SelectItem::Type::Star, {}, {}, {}, {}}} : items;
    p.m_columns = columnsOf(table, effective, true, &p.m_embeds);
    return p;
}

QJsonObject SelectPlan::project(const QJsonObject& row, const QList<Output>& columns) {
    QJsonObject out;
    for (const auto& c : columns)
        out.insert(c.key, row.value(c.column));
    return out;
}

QJsonArray SelectPlan::shape(const QList<QJsonObject>& rows, RowStore& store, AccessPolicy& access) const {
    QList<QHash<QString, QJsonObject>> embedded;
    for (const auto& e : m_embeds) {
        QJsonArray keys;
        QSet<QString> seen;
        for (const auto& row : rows) {
            const QString k = row.value(e.relation.column).toString();
            if (!k.isEmpty() && !seen.contains(k)) {
                seen.insert(k);
                keys.append(k);
            }
        }
        QHash<QString, QJsonObject> byKey;
        if (!keys.isEmpty()) {
            const SqlFragment where{quoteIdentifier(e.relation.toColumn) +
                                        u" IN (SELECT value FROM json_each(?))"_s,
                                    {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))}};
            for (const auto& target : store.select(*e.target, where))
                if (access.canRead(e.target->name, target))
                    byKey.insert(target.value(e.relation.toColumn).toString(), target);
        }
        embedded.append(byKey);
    }
    QJsonArray out;
    for (const auto& row : rows) {
        QJsonObject shaped = project(row, m_columns);
        for (int i = 0; i < m_embeds.size(); ++i) {
            const auto& e = m_embeds.at(i);
            const auto it = embedded.at(i).find(row.value(e.relation.column).toString());
            shaped.insert(e.key, it == embedded.at(i).end() ? QJsonValue(QJsonValue::Null)
                                                            : QJsonValue(project(it.value(), e.columns)));
        }
        out.append(shaped);
    }
    return out;
}

} // namespace server
