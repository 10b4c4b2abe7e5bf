#pragma once

// The closed structures a data API query string parses into. Nothing here has been checked
// against the schema yet; the planner does that.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace server {

struct SelectItem {
    enum class Type { Star, Column, Embed };
    Type type = Type::Column;
    QString name;  // column or embedded table
    QString alias; // output key; empty = name
    QString hint;  // `!hint` of an embedding
    QList<SelectItem> children;

    QString outputKey() const { return alias.isEmpty() ? name : alias; }
};

enum class FilterOp { Eq, Neq, Gt, Gte, Lt, Lte, Like, Ilike, Is, In, Cs };

struct FilterNode {
    enum class Type { Condition, And, Or };
    Type type = Type::Condition;
    bool negated = false;
    // Condition
    QString column;
    FilterOp op = FilterOp::Eq;
    QString value;      // single value (eq…, like, is)
    QStringList values; // in, cs
    // And / Or
    QList<FilterNode> children;
};

struct OrderTerm {
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

struct ParsedQuery {
    QList<SelectItem> select; // empty = `*`
    bool hasSelect = false;
    QList<FilterNode> filters; // ANDed
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;
    QList<QPair<QString, QString>> params; // every decoded parameter, in order
};

} // namespace server
