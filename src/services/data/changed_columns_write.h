#pragma once

// One row's edit by a form, sent as the columns the person changed since the form opened, each guarded by
// the value it opened with (compare-and-set), so that nothing another person saved meanwhile is undone in
// silence:
//
//   m_opened = OpenedColumns(record.toUpdateJson());              // when the form opens
//   co_await writeChangedColumns(client.from(u"children"_s), u"id"_s, id, m_opened, edited.toUpdateJson());
//
// A column another person changed too makes the write send nothing and throw EditConflictError, which
// names the fields and what they hold now; the form's opening takes those values, so saving again
// replaces them knowingly. Only what the person changed counts: the others' edits of other columns stay.
// A map of weekdays changes by day: the days the person edited are written onto the row's current map.
// Values are compared by their column's type (changedColumns::kindOf). A form whose fields show some
// stored values another way ("Nessuna" as an empty field) also gives what it writes when nothing is
// touched, so a field left as it was shown is never sent.
// A column that already holds what the save writes is no conflict, whoever wrote it: a save given up on
// (no answer in time) may have been stored, and saving again is then simply saved. Such a column counts
// as written by this form (OpenedColumns::wrote), also when another column of the save was a conflict.

#include "services/data/guarded_write.h"
#include "supabase/query_builder.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <memory>

// The columns of a row as a form opened with them. Copies share one opening: a save made through any copy
// moves it on for all (a form keeps one; its save lambda holds another).
class OpenedColumns {
public:
    // Nothing known: every column given counts as changed and is written unguarded (a new row).
    OpenedColumns();
    explicit OpenedColumns(QJsonObject columns);
    // `untouched`: the form's own values of its fields as they opened (what a save would write if the
    // person touched nothing); a column whose edited value is still that one is left out.
    OpenedColumns(QJsonObject columns, QJsonObject untouched);

    QJsonObject values() const { return m_state->values; }
    // The columns of `edited` that differ from the opening, as `table` types them; never a field the
    // person left as it was shown.
    QJsonObject changes(const QString& table, const QJsonObject& edited) const;
    // The row holds `columns` now, found by a conflict: the next save replaces them knowingly.
    void advance(const QJsonObject& columns) const;
    // This form wrote `columns`: the row and the form's fields both hold them.
    void wrote(const QJsonObject& columns) const;

private:
    struct State {
        QJsonObject values;
        QJsonObject untouched;
    };
    std::shared_ptr<State> m_state;
};

// Others changed, since the form opened, a column this save changes too. Nothing was written.
class EditConflictError : public StaleWriteError {
public:
    // `current`: the columns of `table` as the row holds them now (of a map of days, the days).
    EditConflictError(const QString& table, QJsonObject current);
    // The conflicting columns as the row holds them now.
    const QJsonObject& current() const { return m_current; }

private:
    QJsonObject m_current;
};

// The row a form edits is gone (deleted meanwhile, or out of reach). Nothing was written; it reads as
// any stale write unless the form says what it offers now (updateOrOffer).
class RowGoneError : public StaleWriteError {
public:
    RowGoneError();
    // The same, with a sentence that also says what the form offers now.
    explicit RowGoneError(const QString& text);
};

// A form's update, whose row may have been deleted meanwhile: then `gone` is set and the RowGoneError
// thrown on says `offer` (what the next press does, e.g. save what is typed as a new row), so the
// person reads it once and the form can act on it instead of refusing every press the same way.
QCoro::Task<> updateOrOffer(QCoro::Task<> update, std::shared_ptr<bool> gone, QString offer);

// Sends `edited`'s changes since `opened` as one update of the row whose `idColumn` is `id` on `table`'s
// builder, each changed column filtered by its opening value; nothing changed sends nothing. A column
// whose opening value is a list, a map or a text too long for the address (what a server reads of it is
// bounded) is no filter: the row is read first and compared here. Answers the columns written (empty when
// none), and moves `opened` on to them. No row back: the row gone throws RowGoneError; a changed column
// another person changed throws EditConflictError (and `opened` takes its current value); a row the rules
// refuse throws RefusedWriteError.
QCoro::Task<QJsonObject> writeChangedColumns(supabase::QueryBuilder table, QString idColumn, QString id,
                                             OpenedColumns opened, QJsonObject edited);
