#pragma once

// Procedures that change one item of a row at once, so that two people editing the same row never undo
// each other's change: a list column gains or loses one item on its current value (a child's guardians,
// an entry's photos), and a fee takes its invoice number only once. A child without a head that gains a
// guardian is headed by its guardians' first parent (else delegate), so it is a family of its own again. Each
// runs inside the request's transaction and judges its row with the caller's access rules, as an update of
// the row would be. An educator's class links are replaced the same way, as one set, or changed link by link.

#include "access/access_policy.h"
#include "core/api_types.h"
#include "rest/row_store.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace server {

class ItemProcedures {
public:
    ItemProcedures(RowStore& store, AccessPolicy& access);

    // The names this class answers, with their sorted parameter names.
    static const QHash<QString, QStringList>& signatures();

    // The list procedures answer the changed row as a one-row array, or [] when the caller cannot
    // change the row (gone, or not theirs): the client's sign that the list it saw is stale.
    // number_school_fee answers {"invoice_number": n, "invoice_year": y}, y the server's year when it
    // numbered the fee (null for a number kept from before fees held their year), raising P0001 when the
    // fee is confirmed already.
    // set_educator_classes answers the educator's new links; a link the caller may not insert refuses the
    // whole call (42501), one it may not delete stays. change_educator_classes adds and removes only the
    // links named and answers [{"educator_id", "class_ids"}] (the links now), or [] when the educator is
    // not one of the caller's school.
    ApiResponse call(const QString& name, const QJsonObject& args);

private:
    // `follow`, when set, makes what the change brings with it (a child gaining its head) once the
    // change itself was judged.
    ApiResponse changeList(const QString& table, const QString& id, const QString& column,
                           const std::function<QJsonArray(QJsonArray)>& change,
                           const std::function<void(QJsonObject&)>& follow = {});
    ApiResponse numberFee(const QString& feeId);
    ApiResponse setEducatorClasses(const QString& educatorId, const QStringList& classIds);
    ApiResponse changeEducatorClasses(const QString& educatorId, const QStringList& added,
                                      const QStringList& removed);

    RowStore& m_store;
    AccessPolicy& m_access;
};

// The school's next invoice number of `year`, taken from its counter.
qint64 takeInvoiceNumber(RowStore& store, const QString& schoolId, int year);

} // namespace server
