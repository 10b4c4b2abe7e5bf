/*
 * Builds the per-table rule records and the SQL pieces they share. allTableRules joins the four
 * groups of records once and checks them against the schema, throwing std::logic_error when a
 * table lacks a record, a record names an unknown table, or a reference cannot be resolved by id.
 * tableRules indexes that checked list by name, and tablesInReferenceOrder uses it to sort the
 * schema's tables. Id sets reach SQL as one compact JSON array bound to a single placeholder and
 * unpacked by json_each, so the statement text does not depend on the set's size.
 */
#include "access/table_rules.h"

#include "schema/table_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace server {

// The array follows the set's iteration order, which has no fixed order; the SQL only tests
// membership with it.
QVariant idListJson(const QSet<QString>& ids) {
    QJsonArray array;
    for (const auto& id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

SqlFragment idIn(const QString& column, const QSet<QString>& ids) {
    // An empty set binds "[]", for which json_each yields no rows, so the IN matches no row.
    return {u'"' + column + u"\" IN (SELECT value FROM json_each(?))"_s, {idListJson(ids)}};
}

// Every key of the input is kept: a key not in `shown` takes its emptyValues entry, or null
// without one. Example: shown {id}, emptyValues {name: ""}, row {id: "a", name: "Ann", note: "x"}
// gives {id: "a", name: "", note: null}.
QJsonObject HiddenColumns::masked(const QJsonObject& row) const {
    QJsonObject out;
    for (auto it = row.begin(); it != row.end(); ++it)
        out.insert(it.key(),
                   shown.contains(it.key()) ? it.value() : emptyValues.value(it.key(), QJsonValue::Null));
    return out;
}

SqlFragment HiddenColumns::maskedSource(const QString& table, const QStringList& columns,
                                        const QSet<QString>& whole) const {
    // The masked values are fixed literals of this record, never outside input.
    const auto literal = [](const QJsonValue& v) -> QString {
        // Only a bool, the empty string or null can become SQL text; any other mask value throws,
        // so no non-empty value is ever spliced into the statement.
        if (v.isBool()) return v.toBool() ? u"1"_s : u"0"_s;
        if (v.isString() && v.toString().isEmpty()) return u"''"_s;
        if (v.isNull() || v.isUndefined()) return u"NULL"_s;
        throw std::logic_error("a hidden column's value is empty, false or null");
    };
    SqlFragment out;
    QStringList select;
    for (const auto& c : columns) {
        const QString name = u'"' + c + u'"';
        if (shown.contains(c)) {
            select.append(name);
            continue;
        }
        // The real value is kept for ids in `whole`, the literal otherwise, aliased back to the
        // column's name. Each hidden column adds its own placeholder, so binds follow the ? marks
        // in select order: columns [id, name, note] with only id shown give two CASEs and two
        // copies of the id list.
        select.append(u"CASE WHEN \"id\" IN (SELECT value FROM json_each(?)) THEN %1 ELSE %2 END AS %1"_s.arg(
            name, literal(emptyValues.value(c, QJsonValue::Null))));
        out.binds.append(idListJson(whole));
    }
    const QString quoted = u'"' + table + u'"';
    // Aliased as the table's own quoted name, so the fragment can stand where `"table"` stood in a
    // FROM clause.
    out.sql = u"(SELECT %1 FROM %2) AS %2"_s.arg(select.join(u", "_s), quoted);
    return out;
}

const QList<TableRules>& allTableRules() {
    // A throw during this initializer leaves the static unset, so the next call runs every check
    // again.
    static const QList<TableRules> all = [] {
        QList<TableRules> rules = peopleRules() + childRowRules() + schoolSetupRules() + messageRules();
        // Every table of the schema has its record, and no record names a table the schema lacks.
        for (const auto& t : Schema::instance().tables())
            if (std::none_of(rules.begin(), rules.end(),
                             [&](const TableRules& r) { return r.table == t.name; }))
                throw std::logic_error("a table without its rules: " + t.name.toStdString());
        for (const auto& r : rules)
            if (!Schema::instance().table(r.table))
                throw std::logic_error("rules of a table the schema lacks: " + r.table.toStdString());
        // A reference is resolved by the id it holds: its column is the table's, its target is keyed by `id`.
        for (const auto& r : rules)
            for (const Reference& reference : r.references) {
                const TableDef* target = Schema::instance().table(reference.table);
                // Fails for a reference column the owning table lacks, an unknown target table, or
                // a target keyed by anything but the single column `id`.
                if (!Schema::instance().table(r.table)->hasColumn(reference.column) || !target ||
                    target->primaryKey != QStringList{u"id"_s})
                    throw std::logic_error("a reference the server cannot resolve: " + r.table.toStdString() +
                                           "." + reference.column.toStdString() + " -> " +
                                           reference.table.toStdString());
            }
        return rules;
    }();
    return all;
}

const TableRules& tableRules(const QString& table) {
    // Pointers into the static list of allTableRules, which lives until exit.
    static const QHash<QString, const TableRules*> byName = [] {
        QHash<QString, const TableRules*> out;
        for (const auto& r : allTableRules())
            out.insert(r.table, &r);
        return out;
    }();
    const auto it = byName.find(table);
    if (it == byName.end()) throw std::logic_error("no rules for table " + table.toStdString());
    return *it.value();
}

QStringList tablesInReferenceOrder() {
    // The schema's order, each table moved after every table its references name.
    QStringList placed;
    // Each pass places the first pending table whose references are all placed or name itself,
    // then starts over from the front. Example: schema order [children, families] with children
    // referencing families: pass one skips children and places families, pass two places children.
    QStringList pending;
    for (const auto& t : Schema::instance().tables())
        pending.append(t.name);
    while (!pending.isEmpty()) {
        bool moved = false;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const QList<Reference>& refs = tableRules(pending.at(i)).references;
            const bool ready = std::all_of(refs.begin(), refs.end(), [&](const Reference& r) {
                return r.table == pending.at(i) || placed.contains(r.table);
            });
            if (!ready) continue;
            placed.append(pending.takeAt(i));
            moved = true;
            break;
        }
        // No pending table could be placed in a whole pass, so the remaining references form a
        // cycle.
        if (!moved) throw std::logic_error("tables whose references name each other in a circle");
    }
    return placed;
}

} // namespace server
