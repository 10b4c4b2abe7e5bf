#pragma once

// What goes with a person who is deleted, on every path that deletes one (the data API's delete of a
// profile, the account procedures), in the same transaction: the person leaves every child's
// `guardian_ids`, a child the person headed (`parent_id`) passes to another guardian, the person's class
// links and the account with its sessions go. No child is left naming someone who no longer exists.

#include "access/access_policy.h"
#include "core/account_directory.h"
#include "rest/row_store.h"

#include <QJsonObject>
#include <QString>

namespace server::personLinks {

// A child no other guardian can head: deleted with its rows, or kept without a family head.
enum class Orphans { DeleteWithRows, KeepWithoutParent };

// The person out of every child of `school` that names them.
void unlinkFromChildren(RowStore& store, AccessPolicy& access, const QString& personId, const QString& school,
                        Orphans orphans);
// The child's rows of its own school (diary, notes, bookings, fees, automations, therapy, family chat),
// then the child.
void deleteChildWithRows(RowStore& store, const QJsonObject& child);
// The person's class links and account; the profile too unless it is already gone.
void removePerson(RowStore& store, AccountDirectory& accounts, const QString& personId);

} // namespace server::personLinks
