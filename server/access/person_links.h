#pragma once

// What goes with a person who is deleted, on every path that deletes one (the data API's delete of a
// profile, the account procedures), in the same transaction: the person leaves every child's
// `guardian_ids`, a child the person headed (`parent_id`) passes to another guardian, the person's class
// links and the account with its sessions go. No child is left naming someone who no longer exists.

#include "access/access_policy.h"
#include "core/account_directory.h"
#include "rest/row_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace server::personLinks {

// A child no other guardian can head: deleted with its rows, or kept without a family head.
enum class Orphans { DeleteWithRows, KeepWithoutParent };

// The person out of every child of `school` that names them.
void unlinkFromChildren(RowStore& store, AccessPolicy& access, const QString& personId, const QString& school,
                        Orphans orphans);
// The rows naming the child in its own school (diary, notes, bookings, fees, automations, therapy,
// family chat). Requests and submissions name the child only by its name, as the family wrote it, and
// stay with the family.
void deleteChildRows(RowStore& store, const QJsonObject& child);
// The child's rows, then the child.
void deleteChildWithRows(RowStore& store, const QJsonObject& child);
// The guardian of `guardians` to head a child of `school`: the first one who still has a parent or
// delegate profile there, parents before delegates; "" when there is none.
QString nextHead(AccessPolicy& access, const QJsonArray& guardians, const QString& school);
// The person's class links and account; the profile too unless it is already gone.
void removePerson(RowStore& store, AccountDirectory& accounts, const QString& personId);

} // namespace server::personLinks
