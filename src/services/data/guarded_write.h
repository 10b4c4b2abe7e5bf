#pragma once

// Every update and delete the data service makes asks its rows back. The backend answers a write that
// matched no row as it answers one that did (the access rules skip rows instead of refusing), so the rows
// are the only sign that something changed: none back means the row was changed, moved or removed
// meanwhile by someone else, and the caller gets StaleWriteError instead of a false "saved".
//
//   co_await guardedWrite(client.from(u"children"_s).update(values).eq(u"id"_s, id));
//   co_await guardedWrite(client.from(u"announcements"_s).remove().eq(u"id"_s, id), NoRow::Fine);

#include "supabase/query_builder.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <functional>
#include <stdexcept>

// The write matched no row. Its text is the one sentence the user reads; the page reloads its list.
class StaleWriteError : public std::runtime_error {
public:
    StaleWriteError();
    static QString message();

protected:
    // A stale write that says more (EditConflictError).
    explicit StaleWriteError(const QString& text);
};

// The write matched a row it may not change: the backend's access rules skipped it, so it is still
// there as it was. Its text is the one sentence the user reads.
class RefusedWriteError : public std::runtime_error {
public:
    RefusedWriteError();
    static QString message();
};

// Fine: no row is a normal outcome when nothing matches any more (deleting something that is already
// gone, as the user wanted). A row the write's filters still read was skipped, not gone: that is
// RefusedWriteError, never silence.
enum class NoRow { Stale, Fine };

// The backend's own word that a write was decided on a state someone else changed meanwhile (an error
// raised with code P0001 and a text starting "changed meanwhile:"), or StaleWriteError.
bool isChangedMeanwhile(const std::exception& error);

// Awaits `write`; when it was stale, calls `reload` (so the page's list shows the row as it is now) and
// throws the error on for the page to show.
QCoro::Task<> reloadOnStale(QCoro::Task<> write, std::function<void()> reload);

// Sends the write with its rows asked back and returns them; none back throws StaleWriteError unless
// `noRow` is Fine, when the same filters are read once more: a row still read was refused.
QCoro::Task<QJsonArray> guardedWrite(supabase::QueryBuilder write, NoRow noRow = NoRow::Stale);

// A delete decided on the row's state, which `write` carries among its filters. None back: `row` (the
// same row read by its key alone) tells why. Gone is fine, as the user wanted it gone; still there and
// still read by the delete's filters, the rules skipped it (RefusedWriteError); still there in another
// state, someone changed it meanwhile (StaleWriteError).
QCoro::Task<QJsonArray> guardedStateDelete(supabase::QueryBuilder write, supabase::QueryBuilder row);
