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
// A column that already holds what the save writes is no conflict, whoever wrote it: a save given up on
// (no answer in time) may have been stored, and saving again is then simply saved.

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

    QJsonObject values() const { return *m_values; }
    // The columns of `edited` that differ from the opening.
    QJsonObject changes(const QJsonObject& edited) const;
    // The row holds `columns` now (written by this form, or found by a conflict).
    void advance(const QJsonObject& columns) const;

private:
    std::shared_ptr<QJsonObject> m_values;
};

// Others changed, since the form opened, a column this save changes too. Nothing was written.
class EditConflictError : public StaleWriteError {
public:
    explicit EditConflictError(QJsonObject current);
    // The conflicting columns as the row holds them now.
    const QJsonObject& current() const { return m_current; }

private:
    QJsonObject m_current;
};

// Sends `edited`'s changes since `opened` as one update of the row whose `idColumn` is `id` on `table`'s
// builder, each changed column filtered by its opening value; nothing changed sends nothing. Answers the
// columns written (empty when none), and moves `opened` on to them. No row back: the row gone (or moved out
// of reach) throws StaleWriteError; a changed column another person changed throws EditConflictError (and
// `opened` takes its current value); a row the rules refuse throws RefusedWriteError.
QCoro::Task<QJsonObject> writeChangedColumns(supabase::QueryBuilder table, QString idColumn, QString id,
                                             OpenedColumns opened, QJsonObject edited);
