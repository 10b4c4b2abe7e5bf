// Profiles, educators and children.

#include "models/iso_date_time.h"
#include "models/json_reader.h"
#include "services/data/guarded_write.h"
#include "services/data/insert_once_kept.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"
#include "utils/error_log.h"

#include <QHash>
#include <QJsonArray>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QList<ChildProfile>> SupabaseDataService::getChildren(QString schoolId) const {
    // Every child row of the school, each read through ChildProfile::fromJson, with no class or
    // parent filter.
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows =
        co_await client.from(u"children"_s).select().eq(u"school_id"_s, schoolId).execute();
    co_return services::readRows(rows, &ChildProfile::fromJson);
}

QCoro::Task<SchoolChild> SupabaseDataService::getChild(QString childId) const {
    // The school id is not part of ChildProfile, so it is read separately from the same row; it
    // falls back to an empty text when the row's reader gives none.
    const QJsonObject row = co_await rowById(*m_client, u"children"_s, childId);
    SchoolChild found;
    found.schoolId = models::JsonReader(row, u"children"_s).text(u"school_id"_s, QString());
    found.child = ChildProfile::fromJson(row);
    co_return found;
}

QCoro::Task<AppUser> SupabaseDataService::getProfile(QString userId) const {
    const QJsonObject row = co_await rowById(*m_client, u"profiles"_s, userId);
    co_return AppUser::fromJson(row);
}

QCoro::Task<QList<EducatorProfile>> SupabaseDataService::getEducators(QString schoolId) const {
    // Copied before the first await because getClasses is called only after two awaits, when this
    // object may already be gone; the copy keeps the client reachable for that third call.
    const SupabaseDataService self = *this;
    supabase::SupabaseClient& client = *m_client;
    // Three requests run one after another: the educator profiles, the class links and the
    // school's classes; the answers are joined here, not on the server.
    const QJsonValue profiles = co_await client.from(u"profiles"_s)
                                    .select()
                                    .eq(u"school_id"_s, schoolId)
                                    .eq(u"role"_s, u"EDUCATOR"_s)
                                    .execute();
    // Every educator_classes row the backend returns is fetched, with no school or educator
    // filter; the join below keeps only links whose educator and class both belong to this
    // school's lists.
    const QJsonValue links = co_await client.from(u"educator_classes"_s).select().execute();
    const QList<SchoolClass> classes = co_await self.getClasses(schoolId);
    // Indexed by id so each link finds its class without scanning the list; QHash::insert
    // replaces, so a repeated class id keeps the last class.
    QHash<QString, SchoolClass> classesById;
    for (const auto& schoolClass : classes)
        classesById.insert(schoolClass.id, schoolClass);

    const QJsonArray linkRows = links.toArray();
    // The lambda captures linkRows and classesById by reference; that is fine because readRows
    // calls it before this statement returns, while both are still alive in the coroutine frame.
    co_return services::readRows(profiles, [&](const QJsonObject& row) {
        const models::JsonReader r(row, u"profiles"_s);
        EducatorProfile educator;
        // Id and email are read as required while the names fall back to empty texts, so a profile
        // missing only a name still becomes an educator.
        educator.id = r.requiredText(u"id"_s);
        educator.firstName = r.text(u"first_name"_s, {});
        educator.lastName = r.text(u"last_name"_s, {});
        educator.name = EducatorProfile::nameFrom(educator.firstName, educator.lastName);
        educator.email = r.requiredText(u"email"_s);
        // Each educator scans all link rows. Example: educator e1 with links to c1 and c9, where
        // only c1 is among this school's classes, ends with assignedClasses holding c1 alone; a
        // link to an unknown class is skipped without error.
        for (const auto& link : linkRows) {
            const QJsonObject linkRow = link.toObject();
            if (linkRow.value(u"educator_id"_s).toString() != educator.id) continue;
            const auto found = classesById.constFind(linkRow.value(u"class_id"_s).toString());
            if (found != classesById.cend()) educator.assignedClasses.append(*found);
        }
        return educator;
    });
}

QCoro::Task<QList<AppUser>> SupabaseDataService::getPendingUsers(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    // Any role counts here: every profile of the school whose is_approved is false is returned,
    // educators included.
    const QJsonValue rows = co_await client.from(u"profiles"_s)
                                .select()
                                .eq(u"school_id"_s, schoolId)
                                .eq(u"is_approved"_s, false)
                                .execute();
    co_return services::readRows(rows, &AppUser::fromJson);
}

QCoro::Task<QList<AppUser>> SupabaseDataService::getParents(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    // Delegates are listed together with parents; any other role is left out.
    const QStringList roles{u"PARENT"_s, u"DELEGATE"_s};
    const QJsonValue rows = co_await client.from(u"profiles"_s)
                                .select()
                                .eq(u"school_id"_s, schoolId)
                                .in(u"role"_s, roles)
                                .execute();
    co_return services::readRows(rows, &AppUser::fromJson);
}

QCoro::Task<> SupabaseDataService::approveUser(QString userId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject approved{{u"is_approved"_s, true}};
    // Unlike the deletes in this file, this write does not pass NoRow::Fine, so guardedWrite
    // applies its default to an update that matches no row.
    co_await guardedWrite(client.from(u"profiles"_s).update(approved).eq(u"id"_s, userId));
}

QCoro::Task<> SupabaseDataService::rejectUser(QString userId) const {
    supabase::SupabaseClient& client = *m_client;
    // Decided on a waiting account: one another administrator approved meanwhile is a family now.
    const QJsonValue found =
        co_await client.from(u"profiles"_s).select(u"is_approved"_s).eq(u"id"_s, userId).execute();
    const QJsonArray profiles = found.toArray();
    // No profile found means there is nothing left to reject, so the call ends without error.
    if (profiles.isEmpty()) co_return;
    if (profiles.first()[u"is_approved"_s].toBool()) throw StaleWriteError();
    // A co_await may not appear inside a catch handler, so these flags carry the outcome out of it
    // and the awaited deletes run after the try.
    bool removedServerSide = false;
    bool approvedMeanwhile = false;
    try {
        const QJsonObject params{{u"target_user_id"_s, userId}};
        co_await client.rpc(u"delete_user_completely"_s, params);
        removedServerSide = true;
    } catch (const supabase::PostgrestError& error) {
        // Only a backend without the procedure gets the deletes from here: a refusal (the account was
        // approved meanwhile, or is not the office's to remove) keeps the account and is the page's to show.
        approvedMeanwhile = isChangedMeanwhile(error);
        // Example: a PGRST202 error that is not a change-meanwhile is logged and falls through to
        // the client-side deletes; any other error is rethrown unchanged.
        if (!approvedMeanwhile && error.code() != u"PGRST202"_s) throw;
        if (!approvedMeanwhile)
            logError(u"rejectUser: delete_user_completely non riuscita, elimino dal client: "_s, error);
    }
    if (approvedMeanwhile) throw StaleWriteError();
    // The procedure did the whole removal, so the client-side deletes are skipped.
    if (removedServerSide) co_return;
    // The profile first, and only while it still waits: one the backend keeps (an administrator's) or
    // approved meanwhile stops the rejection before any of its children are deleted.
    auto waiting = client.from(u"profiles"_s).remove().eq(u"id"_s, userId).eq(u"is_approved"_s, false);
    auto removing = guardedStateDelete(std::move(waiting),
                                       client.from(u"profiles"_s).select(u"id"_s).eq(u"id"_s, userId));
    // The answer lists the profile rows actually removed; an empty list means the profile stayed,
    // so its children must stay as well.
    const QJsonArray removed = co_await std::move(removing);
    if (removed.isEmpty()) co_return;
    // Every child whose parent_id is this user goes; a user with no children matches no row, which
    // NoRow::Fine accepts.
    co_await guardedWrite(client.from(u"children"_s).remove().eq(u"parent_id"_s, userId), NoRow::Fine);
}

QCoro::Task<> SupabaseDataService::deleteParent(QString userId) const {
    supabase::SupabaseClient& client = *m_client;
    // Deleted by id alone, whatever the profile's role or approval; a profile already gone is
    // accepted through NoRow::Fine.
    co_await guardedWrite(client.from(u"profiles"_s).remove().eq(u"id"_s, userId), NoRow::Fine);
}

QCoro::Task<bool> SupabaseDataService::deleteAccountIfUnlinked(QString userId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject arguments{{u"p_user_id"_s, userId}};
    // The check and the delete are one statement on the server: a child linked meanwhile keeps its
    // guardian.
    const QJsonValue deleted = co_await client.rpc(u"delete_account_if_unlinked"_s, arguments);
    // QJsonValue::toBool gives false for any answer that is not a boolean, so an unexpected reply
    // reads as "not deleted".
    co_return deleted.toBool();
}

// Copies exactly the fields that profileColumns writes, keyed by the profile's id.
UserProfileUpdate UserProfileUpdate::of(const AppUser& profile) {
    return {.userId = profile.id,
            .firstName = profile.firstName,
            .lastName = profile.lastName,
            .phoneNumber = profile.phoneNumber,
            .gender = profile.gender,
            .documentId = profile.documentId,
            .fiscalCode = profile.fiscalCode,
            .address = profile.address,
            .relation = profile.relation};
}

BillingDetails BillingDetails::of(const AppUser& profile) {
    // Absent billing fields become empty texts, so billingColumns writes "" rather than null for
    // them; example: a profile without a VAT number sends vat_number as "".
    return {.billingName = profile.billingName.value_or(QString()),
            .fiscalCode = profile.fiscalCode.value_or(QString()),
            .vatNumber = profile.vatNumber.value_or(QString()),
            .address = profile.address.value_or(QString()),
            .sdiCode = profile.sdiCode.value_or(QString()),
            .pec = profile.pec.value_or(QString())};
}

QJsonObject SupabaseDataService::profileColumns(const UserProfileUpdate& update) {
    QJsonObject values{
        {u"first_name"_s, update.firstName},
        {u"last_name"_s, update.lastName},
        {u"phone_number"_s, models::textOrNull(update.phoneNumber)},
        {u"document_id"_s, models::textOrNull(update.documentId)},
        {u"fiscal_code"_s, models::textOrNull(update.fiscalCode)},
        {u"address"_s, models::textOrNull(update.address)},
        {u"relation"_s, models::textOrNull(update.relation)},
    };
    // Gender goes in only when set: an unset gender leaves the column out of the object, unlike
    // the other optional fields, which always go in through textOrNull.
    if (update.gender) values.insert(u"gender"_s, *update.gender);
    return values;
}

QCoro::Task<> SupabaseDataService::updateUserProfile(UserProfileUpdate update, OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"profiles"_s), u"id"_s, update.userId, opened,
                                 profileColumns(update));
}

QJsonObject SupabaseDataService::billingColumns(const BillingDetails& details) {
    return {
        {u"billing_name"_s, details.billingName}, {u"fiscal_code"_s, details.fiscalCode},
        {u"vat_number"_s, details.vatNumber},     {u"address"_s, details.address},
        {u"sdi_code"_s, details.sdiCode},         {u"pec"_s, details.pec},
    };
}

QCoro::Task<> SupabaseDataService::updateBillingDetails(QString userId, BillingDetails details,
                                                        OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"profiles"_s), u"id"_s, userId, opened,
                                 billingColumns(details));
}

QCoro::Task<> SupabaseDataService::clearRequiresPasswordChange(QString userId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject cleared{{u"requires_password_change"_s, false}};
    co_await guardedWrite(client.from(u"profiles"_s).update(cleared).eq(u"id"_s, userId));
}

QCoro::Task<> SupabaseDataService::updateEducatorClasses(QString educatorId,
                                                         QList<SchoolClass> classes) const {
    supabase::SupabaseClient& client = *m_client;
    QJsonArray classIds;
    // Only the ids are sent; the other class fields are not read by the procedure call.
    for (const auto& schoolClass : classes)
        classIds.append(schoolClass.id);
    const QJsonObject arguments{{u"p_educator_id"_s, educatorId}, {u"p_class_ids"_s, classIds}};
    // Replaced in one statement on the server: two saves at once end as one of the two sets.
    co_await client.rpc(u"set_educator_classes"_s, arguments);
}

QCoro::Task<> SupabaseDataService::changeEducatorClasses(QString educatorId, ClassLinkChange change) const {
    // An empty change makes no request at all, so it never reaches the empty-answer check below.
    if (change.isEmpty()) co_return;
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject arguments{{u"p_educator_id"_s, educatorId},
                                {u"p_added"_s, QJsonArray::fromStringList(change.added)},
                                {u"p_removed"_s, QJsonArray::fromStringList(change.removed)}};
    const QJsonValue rows = co_await client.rpc(u"change_educator_classes"_s, arguments);
    // An empty answer from the procedure is treated as a stale write and thrown to the caller.
    if (rows.toArray().isEmpty()) throw StaleWriteError();
}

QCoro::Task<> SupabaseDataService::updateEducator(QString educatorId,
                                                  std::optional<std::pair<QString, QString>> names,
                                                  std::optional<ClassLinkChange> classes,
                                                  OpenedColumns openedNames) const {
    // Copied for the same reason as in getEducators: changeEducatorClasses is awaited after
    // writeChangedColumns.
    const SupabaseDataService self = *this;
    supabase::SupabaseClient& client = *m_client;
    // Two separate writes, names first: if the class change throws, the names are already stored
    // and stay so.
    if (names) {
        const QJsonObject columns{{u"first_name"_s, names->first}, {u"last_name"_s, names->second}};
        co_await writeChangedColumns(client.from(u"profiles"_s), u"id"_s, educatorId, openedNames, columns);
    }
    if (classes) co_await self.changeEducatorClasses(educatorId, *classes);
}

QCoro::Task<> SupabaseDataService::addChild(ChildProfile child, QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    // The child's own id goes along with the row, so a repeated send of the same child targets the
    // same record.
    co_await insertOnceKept(client.from(u"children"_s), child.toInsertJson(schoolId), child.id,
                            u"Il bambino era già stato registrato con i dati inviati la prima volta: le "
                            u"correzioni si fanno dalla sua scheda."_s);
}

QCoro::Task<> SupabaseDataService::updateChildColumns(QString childId, QJsonObject columns,
                                                      OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    // The columns arrive already built by the caller and are passed on unchanged.
    co_await writeChangedColumns(client.from(u"children"_s), u"id"_s, childId, opened, columns);
}

QJsonObject SupabaseDataService::childInfoColumns(const ChildInfo& info) {
    return {
        {u"first_name"_s, info.firstName},
        {u"last_name"_s, info.lastName},
        {u"date_of_birth"_s, models::toDateText(info.dateOfBirth)},
        {u"allergies_and_notes"_s, info.allergiesAndNotes},
        {u"gender"_s, models::textOrNull(info.gender)},
        {u"profile_photo_path"_s, models::textOrNull(info.profilePhotoPath)},
        {u"fiscal_code"_s, models::textOrNull(info.fiscalCode)},
    };
}

QCoro::Task<> SupabaseDataService::updateChildInfo(QString childId, ChildInfo info,
                                                   OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"children"_s), u"id"_s, childId, opened,
                                 childInfoColumns(info));
}

QCoro::Task<> SupabaseDataService::updateChildClass(QString childId, std::optional<QString> classId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject assignment{{u"assigned_class_id"_s, models::textOrNull(classId)}};
    // Written directly rather than through writeChangedColumns, so the class assignment does not
    // take an OpenedColumns.
    co_await guardedWrite(client.from(u"children"_s).update(assignment).eq(u"id"_s, childId));
}

QCoro::Task<> SupabaseDataService::changeChildGuardian(QString childId, QString guardianId, bool link) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject arguments{{u"p_child_id"_s, childId}, {u"p_guardian_id"_s, guardianId}};
    // One item added or taken on the server's current list: a guardian linked meanwhile by someone
    // else stays. The procedure answers no row for a child gone or not the caller's.
    const QJsonValue rows =
        co_await client.rpc(link ? u"add_child_guardian"_s : u"remove_child_guardian"_s, arguments);
    if (rows.toArray().isEmpty()) throw StaleWriteError();
}

QCoro::Task<> SupabaseDataService::deleteChild(QString childId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"children"_s).remove().eq(u"id"_s, childId), NoRow::Fine);
}

QCoro::Task<> SupabaseDataService::deleteChildOfFamily(QString childId, QString parentId) const {
    supabase::SupabaseClient& client = *m_client;
    auto write = client.from(u"children"_s).remove().eq(u"id"_s, childId);
    // An empty parentId matches only children whose parent_id is null, not ones holding an empty
    // text.
    if (parentId.isEmpty())
        write.is(u"parent_id"_s, QVariant());
    else
        write.eq(u"parent_id"_s, parentId);
    // The read matches the same id without the parent condition and is handed to
    // guardedStateDelete along with the delete.
    auto row = client.from(u"children"_s).select(u"id"_s).eq(u"id"_s, childId);
    co_await guardedStateDelete(std::move(write), std::move(row));
}
