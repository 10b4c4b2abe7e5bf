#pragma once

// The adults a parent adds to or takes from their own family: a second parent or a pick-up delegate gets
// an account through the key holder (unapproved, so the school's administrator lets them in, with a
// password to change at the first sign-in) and is then linked to every child of the family; a delegate
// removed is taken off every child. Only the children's `guardian_ids` change, one item on the server's
// current list of one child at a time, so a link another person made meanwhile stays.
//
// The account is made before the children are written. When a child's link is refused, the links made
// are taken back and the account, still waiting and linked to no child, is removed again, so no orphan
// waits in the school's approvals; asking again makes it anew.

#include "models/child_profile.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// An adult as typed in the family page's forms; the texts are trimmed when sent, the password is sent
// as typed.
struct FamilyMemberRequest {
    QString role; // "PARENT" or "DELEGATE"
    QString firstName;
    QString lastName;
    QString email;
    QString password;
    QString phone;
    QString documentId;
    QString relation;
    std::optional<QString> gender;     // the second parent's
    std::optional<QString> fiscalCode; // the second parent's
};

namespace familyMembers {

// Makes (or finds) the account in the school, then links it to each of `family`; returns its id. The
// services are copies, so the caller may go while this runs.
QCoro::Task<QString> add(SupabaseAuthService auth, SupabaseDataService data, QString schoolId,
                         QList<ChildProfile> family, FamilyMemberRequest request);

// Takes `guardianId` off each of `family`.
QCoro::Task<> unlink(SupabaseDataService data, QList<ChildProfile> family, QString guardianId);

} // namespace familyMembers
