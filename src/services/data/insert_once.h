#pragma once

// New rows under ids this side made, sent again after a send that was given up on (no answer in time) but
// may have been stored: rows already stored under those ids with the values sent are this save's own, so
// the insert counts as done instead of failing as a duplicate or writing the rows twice. A row found as
// that earlier send stored it, while the form was changed since, is brought to what is sent now (a guarded
// update: another person's change meanwhile is an EditConflictError). A duplicate id holding anything else
// is the backend's 23505 as before.
//
//   co_await insertOnce(client.from(u"daily_events"_s), rows);
//
// So a form that creates a row makes its id once (when it opens, or at its first press) and keeps it for as
// long as it is open: pressing again after "non risponde" then stores one row, with the latest values.

#include "supabase/query_builder.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <exception>

QCoro::Task<> insertOnce(supabase::QueryBuilder table, QJsonArray rows);
QCoro::Task<> insertOnce(supabase::QueryBuilder table, QJsonObject row);

// As insertOnce, for a row its author may delete but not change once stored (a diary entry's words, a
// locker note's text, the board's rows): one that a lost send stored and that may not be brought to the new
// values is removed through `removal` (a delete narrowed to what this side may take back) and sent anew
// under the same id.
QCoro::Task<> insertReplacing(supabase::QueryBuilder table, QJsonObject row, supabase::QueryBuilder removal);

// Whether `failure` is a send given up on (no answer in time, or none at all): it may have been stored.
bool isUnanswered(std::exception_ptr failure);
