#pragma once

// New rows that their sender may not change once sent (a meeting request, a school feedback, a therapy
// session): inserted as insertOnce does, so that a send given up on and sent again is stored once. What
// insertOnce cannot do for them is bring a row an earlier send stored to values the form changed since:
// the backend lets nobody amend such a row. Then nothing is written and SentBeforeError says that the first
// send arrived as it was; the form's next press is a new row (a new id), which the person now decides on.
//
//   co_await insertOnceKept(client.from(u"school_feedbacks"_s), row, feedback.id, u"Il feedback era…"_s);
//
// Without an id (a caller that makes none) the row is inserted as it is and the backend makes the id.

#include "services/data/guarded_write.h"
#include "supabase/query_builder.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

// The row was stored by an earlier send of the same form with other values, and stays as it is. Its text
// is the one sentence the person reads.
class SentBeforeError : public StaleWriteError {
public:
    explicit SentBeforeError(const QString& text);
};

QCoro::Task<> insertOnceKept(supabase::QueryBuilder table, QJsonObject row, QString id, QString sentBefore);

// Whether `failure` is a SentBeforeError: the form makes a new id for its next press.
bool isSentBefore(std::exception_ptr failure);

// The id of the new row a form sends, kept from its first press until the row is stored, so that a press
// after a send given up on sends the same row; after a SentBeforeError the next press makes a new one.
// Copies share the id: the form keeps one, its save (which may outlive the form) another.
//
//   session.id = m_id.take(session.id);                      // the id made now, or the kept one
//   co_await m_id.send(service.add(session), [&] { container.invalidate(list); });
class FormRowId {
public:
    QString take(const QString& made) const;
    // Awaits `write`; stored, or stored before as it was: `stored` runs (the list shows the row) and the
    // next press makes a new id. Failures are thrown on.
    QCoro::Task<> send(QCoro::Task<> write, std::function<void()> stored) const;

private:
    std::shared_ptr<QString> m_id = std::make_shared<QString>();
};
