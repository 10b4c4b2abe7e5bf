#include "services/data/changed_columns_write.h"

#include "services/rules/changed_columns.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

OpenedColumns::OpenedColumns()
    : m_values(std::make_shared<QJsonObject>()) {}

OpenedColumns::OpenedColumns(QJsonObject columns)
    : m_values(std::make_shared<QJsonObject>(std::move(columns))) {}

QJsonObject OpenedColumns::changes(const QJsonObject& edited) const {
    return changedColumns::since(*m_values, edited);
}

void OpenedColumns::advance(const QJsonObject& columns) const {
    for (auto it = columns.begin(); it != columns.end(); ++it)
        m_values->insert(it.key(), it.value());
}

EditConflictError::EditConflictError(QJsonObject current)
    : StaleWriteError(changedColumns::conflictMessage(current))
    , m_current(std::move(current)) {}

namespace {

// The opening value as a filter. A form shows an empty text for none and "off" for an unset flag, so an
// empty text and "off" match none too (a none stays `is.null`: a date column cannot be compared with a
// text); JSON values (lists, maps) are no filter: they are compared once read back.
void guardColumn(supabase::QueryBuilder& write, const QString& column, const QJsonValue& opened) {
    if (opened.isNull() || opened.isUndefined())
        write.is(column, QVariant());
    else if (opened == QJsonValue(QString()))
        write.orFilter(column + u".is.null,"_s + column + u".eq.\"\""_s);
    else if (opened == QJsonValue(false))
        write.not_(column, u"is"_s, true);
    else if (opened.isBool())
        write.is(column, true);
    else if (opened.isDouble() && opened.toDouble() == double(qint64(opened.toDouble())))
        // A whole number as one: an integer column would not read "4.28e+09".
        write.eq(column, qint64(opened.toDouble()));
    else if (opened.isString() || opened.isDouble())
        write.eq(column, opened.toVariant());
}

bool filtersBy(const QJsonValue& opened) {
    return !opened.isArray() && !opened.isObject();
}

// The changed columns whose value is no longer the one the form opened with.
QJsonObject movedSince(const QJsonObject& changed, const QJsonObject& before, const QJsonObject& now) {
    QJsonObject moved;
    for (auto it = changed.begin(); it != changed.end(); ++it)
        if (before.contains(it.key()) &&
            !changedColumns::sameValue(before.value(it.key()), now.value(it.key())))
            moved.insert(it.key(), now.value(it.key()));
    return moved;
}

// The row gone, or a changed column no longer holding its opening value (which then takes the value it
// holds now): the save stops here. Moved columns that already hold what this save writes are no conflict
// (the save given up on before, stored all the same, is being sent again): answers true when every moved
// column is such, and the rest of the save is still to write.
bool throwIfMoved(const QJsonObject& changed, const OpenedColumns& opened,
                  const std::optional<QJsonObject>& now) {
    if (!now) throw StaleWriteError();
    const QJsonObject moved = movedSince(changed, opened.values(), *now);
    if (moved.isEmpty()) return false;
    opened.advance(moved);
    QJsonObject others;
    for (auto it = moved.begin(); it != moved.end(); ++it)
        if (!changedColumns::sameValue(changed.value(it.key()), it.value()))
            others.insert(it.key(), it.value());
    if (others.isEmpty()) return true;
    throw EditConflictError(others);
}

// Reads the changed columns of the row as they are now; none when it is gone.
QCoro::Task<std::optional<QJsonObject>> readNow(supabase::QueryBuilder read) {
    const QJsonArray rows = (co_await read.execute()).toArray();
    if (rows.isEmpty()) co_return std::nullopt;
    co_return rows.first().toObject();
}

// Writes `changed` to the row if each of its columns still holds its value in `guards`; answers whether
// a row took it.
QCoro::Task<bool> updateIfStill(supabase::QueryBuilder table, const QString& idColumn, const QString& id,
                                const QJsonObject& changed, const QJsonObject& guards) {
    supabase::QueryBuilder write = table;
    write.update(changed);
    write.eq(idColumn, id);
    for (auto it = changed.begin(); it != changed.end(); ++it)
        if (guards.contains(it.key())) guardColumn(write, it.key(), guards.value(it.key()));
    write.select();
    co_return !(co_await write.execute()).toArray().isEmpty();
}

// The columns the row already held are in the opening now: what is left of the edit is written as a save
// of its own, and the whole edit counts as written.
QCoro::Task<QJsonObject> writeAlreadyHeld(supabase::QueryBuilder table, QString idColumn, QString id,
                                          OpenedColumns opened, QJsonObject edited, QJsonObject changed) {
    co_await writeChangedColumns(std::move(table), std::move(idColumn), std::move(id), opened, edited);
    co_return changed;
}

} // namespace

QCoro::Task<QJsonObject> writeChangedColumns(supabase::QueryBuilder table, QString idColumn, QString id,
                                             OpenedColumns opened, QJsonObject edited) {
    const QJsonObject changed = opened.changes(edited);
    if (changed.isEmpty()) co_return changed;
    const QJsonObject before = opened.values();

    supabase::QueryBuilder read = table;
    read.select(changed.keys().join(u','));
    read.eq(idColumn, id);
    // Lists and maps cannot be a filter: they are read first and compared here.
    const bool readFirst = std::ranges::any_of(changed.keys(), [&before](const QString& column) {
        return before.contains(column) && !filtersBy(before.value(column));
    });
    if (readFirst) {
        const std::optional<QJsonObject> now = co_await readNow(read);
        if (throwIfMoved(changed, opened, now))
            co_return co_await writeAlreadyHeld(table, idColumn, id, opened, edited, changed);
    }

    if (co_await updateIfStill(table, idColumn, id, changed, before)) {
        opened.advance(changed);
        co_return changed;
    }

    // Nothing matched: gone, changed by someone else, or refused. The row as it is now tells which.
    const std::optional<QJsonObject> now = co_await readNow(read);
    if (throwIfMoved(changed, opened, now))
        co_return co_await writeAlreadyHeld(table, idColumn, id, opened, edited, changed);
    // The row holds what the form opened with, written another way (a none the form shows as an empty
    // text, a day as a moment): guarded by the values as stored, a second write tells a refusal apart.
    if (co_await updateIfStill(table, idColumn, id, changed, *now)) {
        opened.advance(changed);
        co_return changed;
    }
    throw RefusedWriteError();
}
