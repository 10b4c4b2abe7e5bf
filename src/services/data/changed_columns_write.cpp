#include "services/data/changed_columns_write.h"

#include "services/rules/changed_columns.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using changedColumns::Kind;

OpenedColumns::OpenedColumns()
    : m_state(std::make_shared<State>()) {}

OpenedColumns::OpenedColumns(QJsonObject columns)
    : m_state(std::make_shared<State>(State{std::move(columns), {}})) {}

OpenedColumns::OpenedColumns(QJsonObject columns, QJsonObject untouched)
    : m_state(std::make_shared<State>(State{std::move(columns), std::move(untouched)})) {}

QJsonObject OpenedColumns::changes(const QString& table, const QJsonObject& edited) const {
    QJsonObject changed = changedColumns::since(table, m_state->values, edited);
    for (const QString& column : changed.keys())
        if (m_state->untouched.contains(column) &&
            changedColumns::sameValue(changedColumns::kindOf(table, column), m_state->untouched.value(column),
                                      changed.value(column)))
            changed.remove(column);
    return changed;
}

void OpenedColumns::advance(const QJsonObject& columns) const {
    for (auto it = columns.begin(); it != columns.end(); ++it)
        m_state->values.insert(it.key(), it.value());
}

void OpenedColumns::wrote(const QJsonObject& columns) const {
    advance(columns);
    for (auto it = columns.begin(); it != columns.end(); ++it)
        if (m_state->untouched.contains(it.key())) m_state->untouched.insert(it.key(), it.value());
}

EditConflictError::EditConflictError(const QString& table, QJsonObject current)
    : StaleWriteError(changedColumns::conflictMessage(table, current))
    , m_current(std::move(current)) {}

RowGoneError::RowGoneError()
    : StaleWriteError() {}

RowGoneError::RowGoneError(const QString& text)
    : StaleWriteError(text) {}

QCoro::Task<> updateOrOffer(QCoro::Task<> update, std::shared_ptr<bool> gone, QString offer) {
    try {
        co_await std::move(update);
    } catch (const RowGoneError&) {
        *gone = true;
        throw RowGoneError(offer);
    }
}

namespace {

// How much of the address the guards may take: past 16 KiB of query string a server refuses the request
// (a note of 20,000 characters would never be saved again). Texts that do not fit are compared once read
// back instead, the longest first.
constexpr qsizetype kFilterBudgetBytes = 6 * 1024;

// The changed columns whose opening value guards the update as a filter: no list or map, and texts only
// while they fit the budget, shortest first (a character may take nine bytes once percent-encoded).
QSet<QString> filterColumns(const QString& table, const QJsonObject& changed, const QJsonObject& guards) {
    QList<std::pair<qsizetype, QString>> texts;
    QSet<QString> filters;
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        if (!guards.contains(it.key())) continue;
        const Kind kind = changedColumns::kindOf(table, it.key());
        const QJsonValue opened = guards.value(it.key());
        if (kind == Kind::Items || kind == Kind::List || kind == Kind::Days || opened.isArray() ||
            opened.isObject())
            continue;
        if (opened.isString())
            texts.append({opened.toString().toUtf8().size() * 3 + it.key().size(), it.key()});
        else
            filters.insert(it.key());
    }
    std::ranges::sort(texts);
    qsizetype used = 0;
    for (const auto& [size, column] : texts) {
        if (used + size > kFilterBudgetBytes) break;
        used += size;
        filters.insert(column);
    }
    return filters;
}

// The opening value as a filter. A form shows an empty text for none and "off" for an unset flag, so an
// empty text matches none too and "off" matches none; a none of a date or time column stays `is.null`
// (such a column cannot be compared with a text).
void guardColumn(supabase::QueryBuilder& write, Kind kind, const QString& column, const QJsonValue& opened) {
    const bool none = opened.isNull() || opened.isUndefined();
    if (kind == Kind::Text && (none || opened == QJsonValue(QString())))
        write.orFilter(column + u".is.null,"_s + column + u".eq.\"\""_s);
    else if (none)
        write.is(column, QVariant());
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

struct Moved {
    QJsonObject shown;   // for the message: each moved column as it is now (of a map of days, the days)
    QJsonObject opening; // the opening's new values of those columns
};

// The changed columns whose value is no longer the one the form opened with. A map of days moved only
// where a day this save changes moved.
Moved movedSince(const QString& table, const QJsonObject& changed, const QJsonObject& before,
                 const QJsonObject& now) {
    Moved moved;
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        const QString& column = it.key();
        if (!before.contains(column)) continue;
        const Kind kind = changedColumns::kindOf(table, column);
        const QJsonValue opened = before.value(column);
        const QJsonValue current = now.value(column);
        if (kind != Kind::Days) {
            if (changedColumns::sameValue(kind, opened, current)) continue;
            moved.shown.insert(column, current);
            moved.opening.insert(column, current);
            continue;
        }
        const QStringList mine = changedColumns::changedDays(opened, it.value());
        QJsonObject days;
        QJsonObject opening = opened.toObject();
        for (const QString& day : changedColumns::changedDays(opened, current)) {
            if (!mine.contains(day)) continue;
            days.insert(day, current.toObject().value(day));
            opening.insert(day, current.toObject().value(day));
        }
        if (days.isEmpty()) continue;
        moved.shown.insert(column, days);
        moved.opening.insert(column, opening);
    }
    return moved;
}

// The row gone, or a changed column no longer holding its opening value (which then takes the value it
// holds now): the save stops here. Moved columns that already hold what this save writes are no conflict
// (a save given up on before, stored all the same, is being sent again): answers true when every moved
// column is such, and the rest of the save is still to write.
bool throwIfMoved(const QString& table, const QJsonObject& changed, const OpenedColumns& opened,
                  const std::optional<QJsonObject>& now) {
    if (!now) throw RowGoneError();
    const Moved moved = movedSince(table, changed, opened.values(), *now);
    if (moved.shown.isEmpty()) return false;
    opened.advance(moved.opening);
    QJsonObject others;
    QJsonObject held;
    for (auto it = moved.shown.begin(); it != moved.shown.end(); ++it) {
        const Kind kind = changedColumns::kindOf(table, it.key());
        const QJsonValue mine = changed.value(it.key());
        if (kind == Kind::Days) {
            // Of a map of days, only the moved days are shown: each must hold this save's value.
            const QStringList differing = changedColumns::changedDays(mine, it.value());
            const QStringList movedDays = it.value().toObject().keys();
            if (std::ranges::any_of(movedDays, [&](const QString& day) { return differing.contains(day); }))
                others.insert(it.key(), it.value());
        } else if (!changedColumns::sameValue(kind, mine, it.value())) {
            others.insert(it.key(), it.value());
        } else {
            held.insert(it.key(), mine);
        }
    }
    // What the row holds already is as good as written by this form: a field emptied afterwards back to
    // how it was shown at the opening is a change to send, not one left as shown.
    opened.wrote(held);
    if (others.isEmpty()) return true;
    throw EditConflictError(table, others);
}

// Of each map of days, this save's days laid onto the row's current map, but for the days another person
// changed meanwhile (a day both changed was a conflict): those stay as the other wrote them. Every other
// day is written as the form holds it, so a day the form spells otherwise than the row (a closed day for
// none) is stored as the person set it.
QJsonObject ontoCurrentDays(const QString& table, const QJsonObject& changed, const QJsonObject& before,
                            const QJsonObject& now) {
    QJsonObject merged = changed;
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        if (changedColumns::kindOf(table, it.key()) != Kind::Days || !before.contains(it.key())) continue;
        QJsonObject days = now.value(it.key()).toObject();
        const QJsonObject edited = it.value().toObject();
        const QStringList theirs = changedColumns::changedDays(before.value(it.key()), now.value(it.key()));
        QStringList every = edited.keys() + days.keys();
        every.removeDuplicates();
        for (const QString& day : std::as_const(every)) {
            if (theirs.contains(day)) continue;
            if (edited.contains(day))
                days.insert(day, edited.value(day));
            else
                days.remove(day);
        }
        merged.insert(it.key(), days);
    }
    return merged;
}

// Reads the changed columns of the row as they are now; none when it is gone.
QCoro::Task<std::optional<QJsonObject>> readNow(supabase::QueryBuilder read) {
    const QJsonArray rows = (co_await read.execute()).toArray();
    if (rows.isEmpty()) co_return std::nullopt;
    co_return rows.first().toObject();
}

// Writes `changed` to the row if each of its columns that can be a filter still holds its value in
// `guards`; answers whether a row took it.
QCoro::Task<bool> updateIfStill(supabase::QueryBuilder table, const QString& idColumn, const QString& id,
                                const QJsonObject& changed, const QJsonObject& guards) {
    supabase::QueryBuilder write = table;
    write.update(changed);
    write.eq(idColumn, id);
    for (const QString& column : filterColumns(table.table(), changed, guards))
        guardColumn(write, changedColumns::kindOf(table.table(), column), column, guards.value(column));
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
    const QString tableName = table.table();
    const QJsonObject mine = opened.changes(tableName, edited);
    if (mine.isEmpty()) co_return mine;
    QJsonObject changed = mine;
    const QJsonObject before = opened.values();

    supabase::QueryBuilder read = table;
    read.select(mine.keys().join(u','));
    read.eq(idColumn, id);
    // What cannot be a filter is read first and compared here.
    const QSet<QString> filters = filterColumns(tableName, mine, before);
    const bool readFirst = std::ranges::any_of(mine.keys(), [&](const QString& column) {
        return before.contains(column) && !filters.contains(column);
    });
    if (readFirst) {
        const std::optional<QJsonObject> now = co_await readNow(read);
        if (throwIfMoved(tableName, mine, opened, now))
            co_return co_await writeAlreadyHeld(table, idColumn, id, opened, edited, mine);
        changed = ontoCurrentDays(tableName, mine, before, *now);
    }

    // The opening takes what the form holds (a map of days as the person sees it, not as merged): a day
    // someone else changed that this form does not show yet is still theirs at the next save.
    if (co_await updateIfStill(table, idColumn, id, changed, before)) {
        opened.wrote(mine);
        co_return changed;
    }

    // Nothing matched: gone, changed by someone else, or refused. The row as it is now tells which.
    const std::optional<QJsonObject> now = co_await readNow(read);
    if (throwIfMoved(tableName, mine, opened, now))
        co_return co_await writeAlreadyHeld(table, idColumn, id, opened, edited, changed);
    // The row holds what the form opened with, written another way (a none the form shows as an empty
    // text, a day as a moment): guarded by the values as stored, a second write tells a refusal apart.
    if (co_await updateIfStill(table, idColumn, id, changed, *now)) {
        opened.wrote(mine);
        co_return changed;
    }
    throw RefusedWriteError();
}
