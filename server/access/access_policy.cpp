#include "access/access_policy.h"

#include "access/profile_columns.h"
#include "schema/value_codec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QString kDemo = QString::fromLatin1(kDemoSchoolId);

QString str(const QJsonObject& row, const QString& key) {
    return row.value(key).toString();
}

QVariant idSetJson(const QSet<QString>& ids) {
    QJsonArray array;
    for (const auto& id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

SqlFragment inSet(const QString& column, const QSet<QString>& ids) {
    return {u'"' + column + u"\" IN (SELECT value FROM json_each(?))"_s, {idSetJson(ids)}};
}

const QSet<QString> kChildScopedTables{u"locker_notes"_s, u"lunch_bookings"_s, u"therapy_appointments"_s};
const QSet<QString> kAdminOnlyTables{u"school_classes"_s, u"canteen_menu_plans"_s, u"school_calendar"_s,
                                     u"school_fee_templates"_s, u"school_fee_automations"_s};

QSet<QString> changedColumns(const QJsonObject& oldRow, const QJsonObject& newRow) {
    QSet<QString> changed;
    for (auto it = newRow.begin(); it != newRow.end(); ++it)
        if (oldRow.value(it.key()) != it.value()) changed.insert(it.key());
    return changed;
}

bool audienceVisibleToFamily(const QJsonObject& row, const QSet<QString>& familyClasses) {
    const QJsonValue audience = row.value(u"target_audience"_s);
    if (audience.isNull() || audience.isUndefined()) return true;
    const QString a = audience.toString();
    if (a == u"all"_s || a == u"parents"_s) return true;
    return a == u"specificClass"_s && familyClasses.contains(str(row, u"target_class_id"_s));
}

} // namespace

AccessPolicy::AccessPolicy(RowStore& store, const Caller& caller)
    : m_store(store) {
    switch (caller.role) {
    case Caller::Role::Service:
        m_standing = Standing::Service;
        return;
    case Caller::Role::Anon:
        m_standing = Standing::Anon;
        return;
    case Caller::Role::Authenticated:
        break;
    }
    m_userId = caller.userId;
    const auto profile = profileById(m_userId);
    if (!profile) {
        m_standing = Standing::NoProfile;
        return;
    }
    m_profile = *profile;
    m_schoolId = str(m_profile, u"school_id"_s);
    m_role = str(m_profile, u"role"_s);
    m_standing = m_profile.value(u"is_approved"_s).toBool() ? Standing::Approved : Standing::Unapproved;
}

const QStringList& AccessPolicy::readTables() {
    // Every table named in a query or look-up below; auth_public_registrations only serves
    // insert checks, which read it afresh each time.
    static const QStringList tables{u"profiles"_s,
                                    u"children"_s,
                                    u"school_classes"_s,
                                    u"educator_classes"_s,
                                    u"school_documents"_s,
                                    u"school_fee_templates"_s,
                                    u"auth_public_registrations"_s};
    return tables;
}

bool AccessPolicy::readsTable(const QString& table) {
    return readTables().contains(table);
}

std::optional<QJsonObject> AccessPolicy::lookup(QHash<QString, std::optional<QJsonObject>>& cache,
                                                const QString& table, const QString& id) {
    if (id.isEmpty()) return std::nullopt;
    auto it = cache.find(id);
    if (it != cache.end()) return it.value();
    const TableDef* def = Schema::instance().table(table);
    const auto rows = m_store.select(*def, {u"\"id\" = ?"_s, {id}});
    std::optional<QJsonObject> found;
    if (!rows.isEmpty()) found = rows.first();
    cache.insert(id, found);
    return found;
}

std::optional<QJsonObject> AccessPolicy::profileById(const QString& id) {
    return lookup(m_profiles, u"profiles"_s, id);
}
std::optional<QJsonObject> AccessPolicy::childById(const QString& id) {
    return lookup(m_children, u"children"_s, id);
}
std::optional<QJsonObject> AccessPolicy::classById(const QString& id) {
    return lookup(m_classes, u"school_classes"_s, id);
}
std::optional<QJsonObject> AccessPolicy::documentById(const QString& id) {
    return lookup(m_documents, u"school_documents"_s, id);
}

// The sets are kept only once wholly read: a look-up cut short (a read's time budget, a failing
// statement) throws before anything is kept, so the next use reads them again instead of trusting a
// half-filled set that would hide the caller's own rows from then on.
void AccessPolicy::loadFamilySets() {
    if (m_myChildren) return;
    QSet<QString> children;
    QSet<QString> classes;
    if (isApproved()) {
        const auto rows = m_store.query(
            u"SELECT id, assigned_class_id FROM children WHERE school_id = ? AND (parent_id = ? OR EXISTS "
            "(SELECT 1 FROM json_each(children.guardian_ids) WHERE value = ?))"_s,
            {m_schoolId, m_userId, m_userId});
        for (const auto& r : rows) {
            children.insert(r.at(0).toString());
            if (!r.at(1).isNull()) classes.insert(r.at(1).toString());
        }
    }
    m_myChildrenClasses = std::move(classes);
    m_myChildren = std::move(children);
}

void AccessPolicy::loadEducatorSets() {
    if (m_myClasses) return;
    QSet<QString> classes;
    QSet<QString> children;
    if (isApproved()) {
        const auto classRows = m_store.query(
            u"SELECT ec.class_id FROM educator_classes ec JOIN school_classes c ON c.id = ec.class_id "
            "WHERE ec.educator_id = ? AND c.school_id = ?"_s,
            {m_userId, m_schoolId});
        for (const auto& r : classRows)
            classes.insert(r.at(0).toString());
        if (!classes.isEmpty()) {
            const auto childRows =
                m_store.query(u"SELECT id FROM children WHERE school_id = ? AND assigned_class_id IN "
                              "(SELECT value FROM json_each(?))"_s,
                              {m_schoolId, idSetJson(classes)});
            for (const auto& r : childRows)
                children.insert(r.at(0).toString());
        }
    }
    m_classChildren = std::move(children);
    m_myClasses = std::move(classes);
}

const QSet<QString>& AccessPolicy::myChildren() {
    loadFamilySets();
    return *m_myChildren;
}
const QSet<QString>& AccessPolicy::myChildrenClasses() {
    loadFamilySets();
    return *m_myChildrenClasses;
}
const QSet<QString>& AccessPolicy::myClasses() {
    loadEducatorSets();
    return *m_myClasses;
}
const QSet<QString>& AccessPolicy::classChildren() {
    loadEducatorSets();
    return *m_classChildren;
}

QString AccessPolicy::schoolOf(const QString& table, const QJsonObject& row) {
    if (table == u"school_tenants"_s) return str(row, u"id"_s);
    if (table == u"educator_classes"_s) {
        if (const auto p = profileById(str(row, u"educator_id"_s))) return str(*p, u"school_id"_s);
        if (const auto c = classById(str(row, u"class_id"_s))) return str(*c, u"school_id"_s);
        return {};
    }
    if (table == u"document_submissions"_s) {
        if (const auto d = documentById(str(row, u"document_id"_s))) return str(*d, u"school_id"_s);
        return {};
    }
    return str(row, u"school_id"_s);
}

// ---- reads ----

namespace {

bool filtersPin(const QList<FilterNode>& filters, const QString& column, const QString& value) {
    return std::any_of(filters.begin(), filters.end(), [&](const FilterNode& f) {
        return f.type == FilterNode::Type::Condition && !f.negated && f.op == FilterOp::Eq &&
               f.column == column && f.value == value;
    });
}

} // namespace

std::optional<SqlFragment> AccessPolicy::readScope(const TableDef& table, const QList<FilterNode>& filters) {
    const QString& t = table.name;
    if (m_standing == Standing::Service || t == u"app_config"_s) return SqlFragment{};
    QString school;
    if (m_standing == Standing::Anon) {
        if (t == u"profiles"_s) return std::nullopt;
        school = kDemo;
    } else if (m_standing == Standing::Unapproved) {
        if (t != u"profiles"_s) return std::nullopt;
        return SqlFragment{u"\"id\" = ?"_s, {m_userId}};
    } else if (m_standing == Standing::NoProfile) {
        return std::nullopt;
    } else {
        school = m_schoolId;
    }

    SqlFragment scope;
    if (t == u"school_tenants"_s)
        scope = {u"\"id\" = ?"_s, {school}};
    else if (t == u"educator_classes"_s)
        // The educator's profile decides the school; links of an educator without a profile follow the class.
        scope = {
            u"\"educator_id\" IN (SELECT id FROM profiles WHERE school_id = ?) OR (\"educator_id\" NOT IN "
            "(SELECT id FROM profiles) AND \"class_id\" IN (SELECT id FROM school_classes WHERE school_id = ?))"_s,
            {school, school}};
    else if (t == u"document_submissions"_s)
        scope = {u"\"document_id\" IN (SELECT id FROM school_documents WHERE school_id = ?)"_s, {school}};
    else if (!filtersPin(filters, u"school_id"_s, school))
        scope = {u"\"school_id\" = ?"_s, {school}};
    if (m_standing == Standing::Anon || isAdmin()) return scope;
    if (delegateDenied(t, nullptr)) return std::nullopt;

    // Narrow by the caller's role where the rule is a plain set, so large tables are not scanned.
    SqlFragment narrow;
    const bool educator = isEducator();
    if (t == u"children"_s)
        narrow = inSet(u"id"_s, educator ? classChildren() : myChildren());
    else if (t == u"daily_events"_s)
        narrow = educator
                     ? SqlFragment{inSet(u"child_id"_s, classChildren()).sql + u" OR \"child_id\" IS NULL"_s,
                                   {idSetJson(classChildren())}}
                     : inSet(u"child_id"_s, myChildren());
    else if (kChildScopedTables.contains(t))
        narrow = inSet(u"child_id"_s, educator ? classChildren() : myChildren());
    else if (t == u"school_fees"_s) {
        if (educator) return std::nullopt;
        narrow = inSet(u"child_id"_s, myChildren());
    } else if (t == u"school_fee_templates"_s || t == u"school_fee_automations"_s)
        return std::nullopt;
    else if (t == u"educator_attendance"_s) {
        if (!educator) return std::nullopt;
        narrow = {u"\"educator_id\" = ?"_s, {m_userId}};
    } else if (t == u"appointment_requests"_s && !educator)
        narrow = {u"\"parent_id\" = ?"_s, {m_userId}};
    else if (t == u"school_feedbacks"_s)
        narrow = {u"\"user_id\" = ?"_s, {m_userId}};
    return SqlFragment::conjunction({scope, narrow});
}

bool AccessPolicy::readScopeIsExact(const TableDef& table) const {
    const QString& t = table.name;
    if (m_standing != Standing::Approved) return true;
    // Rows are written as stored only when no column of them is hidden.
    if (!readsWholeRows(t)) return false;
    if (t == u"chat_messages"_s) return m_role == u"ADMIN"_s;
    if (t == u"announcements"_s || t == u"school_documents"_s || t == u"document_submissions"_s)
        return m_role == u"ADMIN"_s || m_role == u"EDUCATOR"_s;
    return true;
}

bool AccessPolicy::canRead(const QString& table, const QJsonObject& row) {
    if (m_standing == Standing::Service || table == u"app_config"_s) return true;
    switch (m_standing) {
    case Standing::Anon:
        return table != u"profiles"_s && schoolOf(table, row) == kDemo;
    case Standing::Unapproved:
        return table == u"profiles"_s && str(row, u"id"_s) == m_userId;
    case Standing::Approved:
        return schoolOf(table, row) == m_schoolId && !delegateDenied(table, &row) && readApproved(table, row);
    default:
        return false;
    }
}

bool AccessPolicy::readApproved(const QString& t, const QJsonObject& row) {
    const bool admin = m_role == u"ADMIN"_s;
    const bool educator = m_role == u"EDUCATOR"_s;
    const bool family = !admin && !educator;
    const QString child = str(row, u"child_id"_s);
    if (t == u"profiles"_s || t == u"school_tenants"_s || t == u"school_classes"_s ||
        t == u"educator_classes"_s || t == u"canteen_menu_plans"_s || t == u"canteen_menus"_s ||
        t == u"school_calendar"_s)
        return true;
    if (t == u"children"_s) {
        const QString id = str(row, u"id"_s);
        return admin || (educator ? classChildren().contains(id) : myChildren().contains(id));
    }
    if (t == u"daily_events"_s) {
        if (admin) return true;
        if (educator) return child.isEmpty() || classChildren().contains(child);
        return myChildren().contains(child);
    }
    if (kChildScopedTables.contains(t))
        return admin || (educator ? classChildren().contains(child) : myChildren().contains(child));
    if (t == u"educator_attendance"_s) return admin || (educator && str(row, u"educator_id"_s) == m_userId);
    if (t == u"chat_messages"_s) {
        const QString scope = str(row, u"scope"_s);
        const QString target = str(row, u"target_id"_s);
        if (scope == u"GLOBAL"_s || admin) return true;
        if (scope == u"CLASS"_s || scope == u"CLASS_PARENTS"_s)
            return educator ? myClasses().contains(target) : myChildrenClasses().contains(target);
        if (scope == u"FAMILY"_s)
            return educator ? classChildren().contains(target) : myChildren().contains(target);
        return false;
    }
    if (t == u"school_fees"_s) return admin || (family && myChildren().contains(child));
    if (t == u"school_fee_templates"_s || t == u"school_fee_automations"_s) return admin;
    if (t == u"appointment_requests"_s) return !family || str(row, u"parent_id"_s) == m_userId;
    if (t == u"school_feedbacks"_s) return admin || str(row, u"user_id"_s) == m_userId;
    if (t == u"announcements"_s || t == u"school_documents"_s)
        return !family || audienceVisibleToFamily(row, myChildrenClasses());
    if (t == u"document_submissions"_s) return !family || str(row, u"parent_id"_s) == m_userId;
    return false;
}

bool AccessPolicy::delegateDenied(const QString& t, const QJsonObject* row) const {
    if (!isApproved() || m_role != u"DELEGATE"_s) return false;
    if (t == u"school_fees"_s || t == u"daily_events"_s || kChildScopedTables.contains(t)) return true;
    // Chat: the school-wide thread only (rows without one are judged row by row).
    if (t != u"chat_messages"_s || !row) return false;
    return str(*row, u"scope"_s) != u"GLOBAL"_s;
}

bool AccessPolicy::readsWholeRows(const QString& table) const {
    return table != u"profiles"_s || !isFamily();
}

QJsonObject AccessPolicy::readableRow(const QString& table, const QJsonObject& row) {
    if (readsWholeRows(table) || myFamilyPeople().contains(str(row, u"id"_s))) return row;
    return profileColumns::hidePrivate(row);
}

bool AccessPolicy::canReadWhole(const QString& table, const QJsonObject& row) {
    return canRead(table, row) && (readsWholeRows(table) || myFamilyPeople().contains(str(row, u"id"_s)));
}

const QSet<QString>& AccessPolicy::myFamilyPeople() {
    if (m_familyPeople) return *m_familyPeople;
    QSet<QString> people{m_userId};
    const QSet<QString>& children = myChildren();
    if (!children.isEmpty()) {
        const auto rows = m_store.query(
            u"SELECT parent_id, guardian_ids FROM children WHERE id IN (SELECT value FROM json_each(?))"_s,
            {idSetJson(children)});
        for (const auto& r : rows) {
            if (!r.at(0).isNull()) people.insert(r.at(0).toString());
            for (const auto& g : QJsonDocument::fromJson(r.at(1).toString().toUtf8()).array())
                people.insert(g.toString());
        }
    }
    m_familyPeople = std::move(people);
    return *m_familyPeople;
}

// ---- inserts ----

bool AccessPolicy::isFamilyProfileOfSchool(const QJsonValue& profileId) {
    const auto p = profileById(profileId.toString());
    if (!p) return false;
    const QString role = str(*p, u"role"_s);
    return str(*p, u"school_id"_s) == m_schoolId && (role == u"PARENT"_s || role == u"DELEGATE"_s);
}

bool AccessPolicy::childOfSchool(const QJsonValue& childId) {
    const auto c = childById(childId.toString());
    return c && str(*c, u"school_id"_s) == m_schoolId;
}

bool AccessPolicy::canInsert(const QString& table, const QJsonObject& row) {
    switch (m_standing) {
    case Standing::Service:
        return true;
    case Standing::Anon:
        if (table == u"children"_s && publicChildRegistration(row)) return true;
        return table != u"profiles"_s && table != u"school_tenants"_s && table != u"app_config"_s &&
               inSchool(table, row, kDemo);
    case Standing::Approved:
        return inSchool(table, row, m_schoolId) && referencesInSchool(row) && insertApproved(table, row);
    default:
        return false;
    }
}

bool AccessPolicy::inSchool(const QString& table, const QJsonObject& row, const QString& school) {
    if (school.isEmpty()) return false;
    if (schoolOf(table, row) != school) return false;
    // A link's school is its educator's, and its class must be of the same school.
    if (table == u"educator_classes"_s) {
        const auto schoolClass = classById(str(row, u"class_id"_s));
        if (schoolClass && str(*schoolClass, u"school_id"_s) != school) return false;
    }
    return true;
}

bool AccessPolicy::insertApproved(const QString& t, const QJsonObject& row) {
    const bool admin = m_role == u"ADMIN"_s;
    const bool educator = m_role == u"EDUCATOR"_s;
    const bool parent = m_role == u"PARENT"_s;
    const QJsonValue child = row.value(u"child_id"_s);
    if (kAdminOnlyTables.contains(t) || t == u"school_fees"_s) return admin;
    if (t == u"educator_classes"_s) {
        if (!admin) return false;
        const auto educatorProfile = profileById(str(row, u"educator_id"_s));
        const auto schoolClass = classById(str(row, u"class_id"_s));
        return educatorProfile && schoolClass && str(*educatorProfile, u"role"_s) == u"EDUCATOR"_s &&
               str(*educatorProfile, u"school_id"_s) == m_schoolId &&
               str(*schoolClass, u"school_id"_s) == m_schoolId;
    }
    if (t == u"children"_s) {
        const QJsonValue parentId = row.value(u"parent_id"_s);
        if (admin) return parentId.isNull() || isFamilyProfileOfSchool(parentId);
        if (!parent || parentId.toString() != m_userId || !row.value(u"assigned_class_id"_s).isNull())
            return false;
        for (const auto& g : row.value(u"guardian_ids"_s).toArray())
            if (!isFamilyProfileOfSchool(g)) return false;
        return true;
    }
    if (t == u"daily_events"_s) {
        if (str(row, u"author_id"_s) != m_userId) return false;
        if (admin) return child.isNull() || childOfSchool(child);
        if (educator) return child.isNull() || classChildren().contains(child.toString());
        static const QStringList parentTypes{u"absence"_s, u"earlyExit"_s, u"lateEntry"_s};
        return parent && myChildren().contains(child.toString()) && parentTypes.contains(str(row, u"type"_s));
    }
    if (t == u"locker_notes"_s)
        return educator && classChildren().contains(child.toString()) &&
               str(row, u"educator_id"_s) == m_userId;
    if (t == u"chat_messages"_s) {
        if (str(row, u"sender_id"_s) != m_userId || !row.value(u"read_by"_s).toArray().isEmpty())
            return false;
        const QString scope = str(row, u"scope"_s);
        const QString target = str(row, u"target_id"_s);
        const bool classScope = scope == u"CLASS"_s || scope == u"CLASS_PARENTS"_s;
        if (classScope) {
            const auto k = classById(target);
            if (!k || str(*k, u"school_id"_s) != m_schoolId) return false;
        } else if (scope == u"FAMILY"_s) {
            if (!childOfSchool(target)) return false;
        }
        if (admin) return true;
        if (educator)
            return scope == u"GLOBAL"_s || (scope == u"CLASS"_s && myClasses().contains(target)) ||
                   (scope == u"FAMILY"_s && classChildren().contains(target));
        if (parent)
            return (scope == u"CLASS_PARENTS"_s && myChildrenClasses().contains(target)) ||
                   (scope == u"FAMILY"_s && myChildren().contains(target));
        return false;
    }
    if (t == u"lunch_bookings"_s)
        return (admin && childOfSchool(child)) || (parent && myChildren().contains(child.toString()));
    if (t == u"therapy_appointments"_s) return admin && str(row, u"status"_s) == u"scheduled"_s;
    if (t == u"appointment_requests"_s) {
        if (!parent || str(row, u"parent_id"_s) != m_userId || str(row, u"status"_s) != u"pending"_s ||
            !row.value(u"scheduled_date_time"_s).isNull())
            return false;
        const auto e = profileById(str(row, u"educator_id"_s));
        return e && str(*e, u"role"_s) == u"EDUCATOR"_s && str(*e, u"school_id"_s) == m_schoolId;
    }
    if (t == u"school_feedbacks"_s) return str(row, u"user_id"_s) == m_userId;
    if (t == u"announcements"_s || t == u"school_documents"_s)
        return (admin || educator) && str(row, u"author_id"_s) == m_userId;
    if (t == u"document_submissions"_s) {
        if (!parent || str(row, u"parent_id"_s) != m_userId) return false;
        const auto doc = documentById(str(row, u"document_id"_s));
        return doc && doc->value(u"requires_submission"_s).toBool() && canRead(u"school_documents"_s, *doc);
    }
    return false;
}

bool AccessPolicy::publicChildRegistration(const QJsonObject& row) {
    const QString schoolId = str(row, u"school_id"_s);
    // An unapproved parent of the school, made by an anonymous sign-up less than 30 minutes ago and not
    // yet heading or guarding any child.
    const auto freshFamilyAccount = [&](const QString& profileId) {
        const auto profile = profileById(profileId);
        if (!profile || str(*profile, u"role"_s) != u"PARENT"_s ||
            profile->value(u"is_approved"_s).toBool() || str(*profile, u"school_id"_s) != schoolId)
            return false;
        const auto registered = m_store.query(
            u"SELECT created_at FROM auth_public_registrations WHERE profile_id = ?"_s, {profileId});
        if (registered.isEmpty()) return false;
        const auto canonical = ValueCodec::canonicalTimestamp(registered.first().first().toString(), true);
        if (!canonical) return false;
        QDateTime at = QDateTime::fromString(canonical->left(19), Qt::ISODate);
        at.setTimeZone(QTimeZone::utc());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (!at.isValid() || at > now.addSecs(60) || at.secsTo(now) >= 30 * 60) return false;
        const auto existing =
            m_store.query(u"SELECT 1 FROM children WHERE parent_id = ? OR EXISTS "
                          "(SELECT 1 FROM json_each(children.guardian_ids) WHERE value = ?) LIMIT 1"_s,
                          {profileId, profileId});
        return existing.isEmpty();
    };

    const QString parentId = str(row, u"parent_id"_s);
    if (!row.value(u"assigned_class_id"_s).isNull()) return false;
    const QJsonValue guardians = row.value(u"guardian_ids"_s);
    if (!guardians.isNull()) {
        const QJsonArray g = guardians.toArray();
        if (!g.isEmpty() && g.first().toString() != parentId) return false;
        if (g.size() > 2) return false;
        // The second parent registered in the same family registration.
        if (g.size() == 2) {
            const QString second = g.at(1).toString();
            if (second == parentId || !freshFamilyAccount(second)) return false;
        }
    }
    return freshFamilyAccount(parentId);
}

// ---- references ----

namespace {

// Columns that name a row of another table by its id: a child, a class, a fee template, people.
struct Reference {
    QString column;
    QString table;
};
const QList<Reference>& references() {
    static const QList<Reference> all{{u"child_id"_s, u"children"_s},
                                      {u"assigned_class_id"_s, u"school_classes"_s},
                                      {u"class_id"_s, u"school_classes"_s},
                                      {u"target_class_id"_s, u"school_classes"_s},
                                      {u"template_id"_s, u"school_fee_templates"_s},
                                      {u"parent_id"_s, u"profiles"_s},
                                      {u"guardian_ids"_s, u"profiles"_s}};
    return all;
}

} // namespace

std::optional<QJsonObject> AccessPolicy::templateById(const QString& id) {
    return lookup(m_templates, u"school_fee_templates"_s, id);
}

bool AccessPolicy::referencesInSchool(const QJsonObject& row, const QSet<QString>* onlyColumns) {
    const auto inMySchool = [&](const QString& table, const QJsonValue& id) {
        if (!id.isString()) return false;
        std::optional<QJsonObject> found;
        if (table == u"children"_s)
            found = childById(id.toString());
        else if (table == u"school_classes"_s)
            found = classById(id.toString());
        else if (table == u"school_fee_templates"_s)
            found = templateById(id.toString());
        else
            found = profileById(id.toString());
        return found && str(*found, u"school_id"_s) == m_schoolId;
    };
    for (const Reference& reference : references()) {
        if (onlyColumns && !onlyColumns->contains(reference.column)) continue;
        const QJsonValue value = row.value(reference.column);
        if (value.isNull() || value.isUndefined()) continue;
        if (value.isArray()) {
            for (const auto& id : value.toArray())
                if (!inMySchool(reference.table, id)) return false;
        } else if (!inMySchool(reference.table, value)) {
            return false;
        }
    }
    return true;
}

// A family links as guardian only people of its own family, or accounts it made itself for the purpose
// (a delegate, a second parent): never another family's account found by its e-mail or id.
bool AccessPolicy::mayLinkAsGuardian(const QString& profileId) {
    if (profileId == m_userId) return true;
    const auto madeByMe = m_store.query(
        u"SELECT 1 FROM auth_account_creators WHERE profile_id = ? AND created_by = ? LIMIT 1"_s,
        {profileId, m_userId});
    if (!madeByMe.isEmpty()) return true;
    const auto inMyFamily = m_store.query(
        u"SELECT 1 FROM children WHERE school_id = ? AND id IN (SELECT value FROM json_each(?)) AND "
        "(parent_id = ? OR EXISTS (SELECT 1 FROM json_each(children.guardian_ids) WHERE value = ?)) LIMIT 1"_s,
        {m_schoolId, idSetJson(myChildren()), profileId, profileId});
    return !inMyFamily.isEmpty();
}

// ---- updates ----

AccessPolicy::UpdateVerdict AccessPolicy::checkUpdate(const QString& t, const QJsonObject& oldRow,
                                                      const QJsonObject& newRow) {
    if (m_standing == Standing::Service) return UpdateVerdict::Allowed;
    if (!canRead(t, oldRow)) return UpdateVerdict::Skip;
    const QSet<QString> changed = changedColumns(oldRow, newRow);

    bool granted = false;
    bool allColumns = false;
    QSet<QString> columns;
    const auto grant = [&](std::initializer_list<QString> names) {
        granted = true;
        for (const auto& n : names)
            columns.insert(n);
    };
    const auto grantAll = [&] { granted = allColumns = true; };

    if (m_standing == Standing::Anon) {
        if (t == u"profiles"_s || t == u"app_config"_s || schoolOf(t, oldRow) != kDemo)
            return UpdateVerdict::Skip;
        grantAll();
    } else if (m_standing != Standing::Approved) {
        return UpdateVerdict::Skip;
    } else {
        const bool admin = m_role == u"ADMIN"_s;
        const bool educator = m_role == u"EDUCATOR"_s;
        const bool parent = m_role == u"PARENT"_s;
        const QString child = str(oldRow, u"child_id"_s);
        if (t == u"profiles"_s) {
            if (str(oldRow, u"id"_s) == m_userId)
                grant({u"first_name"_s, u"last_name"_s, u"phone_number"_s, u"gender"_s, u"document_id"_s,
                       u"fiscal_code"_s, u"address"_s, u"relation"_s, u"billing_name"_s, u"vat_number"_s,
                       u"sdi_code"_s, u"pec"_s, u"requires_password_change"_s});
            if (admin)
                grant({u"is_approved"_s, u"first_name"_s, u"last_name"_s, u"phone_number"_s, u"gender"_s,
                       u"document_id"_s, u"fiscal_code"_s, u"address"_s, u"relation"_s});
        } else if (t == u"school_tenants"_s) {
            if (admin) grantAll();
        } else if (kAdminOnlyTables.contains(t)) {
            if (admin) grantAll();
        } else if (t == u"children"_s) {
            if (admin)
                grantAll();
            else if (parent && myChildren().contains(str(oldRow, u"id"_s)))
                grant({u"first_name"_s, u"last_name"_s, u"date_of_birth"_s, u"allergies_and_notes"_s,
                       u"gender"_s, u"profile_photo_path"_s, u"fiscal_code"_s, u"address"_s,
                       u"second_parent_first_name"_s, u"second_parent_last_name"_s, u"second_parent_gender"_s,
                       u"second_parent_phone"_s, u"second_parent_fiscal_code"_s, u"requires_therapy"_s,
                       u"guardian_ids"_s});
        } else if (t == u"daily_events"_s) {
            if (admin || (educator && classChildren().contains(child))) grant({u"media_assets"_s});
        } else if (t == u"locker_notes"_s) {
            if (admin || (educator && classChildren().contains(child))) grant({u"is_resolved"_s});
            if (parent && myChildren().contains(child)) grant({u"is_brought_by_parent"_s});
        } else if (t == u"lunch_bookings"_s) {
            if (admin || (parent && myChildren().contains(child))) grantAll();
        } else if (t == u"school_fees"_s) {
            if (admin)
                grant({u"is_paid_by_parent"_s, u"is_confirmed_by_admin"_s, u"receipt_path"_s,
                       u"invoice_number"_s});
            else if (parent && myChildren().contains(child))
                grant({u"is_paid_by_parent"_s});
        } else if (t == u"therapy_appointments"_s) {
            if (parent && myChildren().contains(child)) grant({u"status"_s});
        } else if (t == u"appointment_requests"_s) {
            if (admin || educator || (parent && str(oldRow, u"parent_id"_s) == m_userId))
                grant({u"status"_s, u"scheduled_date_time"_s, u"cancellation_reason"_s});
        }
    }
    if (!granted) return UpdateVerdict::Skip;

    for (const auto& c : changed) {
        const bool key = c == u"id"_s || c == u"school_id"_s;
        if (allColumns ? key : !columns.contains(c)) return UpdateVerdict::ColumnDenied;
        if (allColumns && t == u"school_tenants"_s && m_standing == Standing::Approved &&
            (c.startsWith(u"stripe_"_s) || c == u"payments_enabled"_s || c == u"payouts_enabled"_s))
            return UpdateVerdict::ColumnDenied;
    }
    if (changed.isEmpty()) return UpdateVerdict::Allowed;

    // The new row stays where the old one was: in the demo school for anonymous callers, in the
    // caller's school otherwise, also where the school follows another column (a link's educator
    // or class, a submission's document).
    const auto broken = UpdateVerdict::RowRuleBroken;
    if (!inSchool(t, newRow, m_standing == Standing::Anon ? kDemo : m_schoolId)) return broken;
    if (m_standing == Standing::Anon) return UpdateVerdict::Allowed;
    if (!referencesInSchool(newRow, &changed)) return broken;

    // Row rules on the new values.
    const bool admin = m_role == u"ADMIN"_s;
    if (t == u"profiles"_s) {
        if (changed.contains(u"requires_password_change"_s) &&
            newRow.value(u"requires_password_change"_s).toBool())
            return broken;
        if (changed.contains(u"is_approved"_s) && !newRow.value(u"is_approved"_s).toBool()) return broken;
    } else if (t == u"children"_s) {
        if (changed.contains(u"guardian_ids"_s)) {
            const QJsonArray before = oldRow.value(u"guardian_ids"_s).toArray();
            for (const auto& g : newRow.value(u"guardian_ids"_s).toArray()) {
                if (!isFamilyProfileOfSchool(g)) return broken;
                if (!admin && !before.contains(g) && !mayLinkAsGuardian(g.toString())) return broken;
            }
        }
        if (admin && changed.contains(u"parent_id"_s) && !newRow.value(u"parent_id"_s).isNull() &&
            !isFamilyProfileOfSchool(newRow.value(u"parent_id"_s)))
            return broken;
    } else if (t == u"lunch_bookings"_s) {
        if (!insertApproved(t, newRow)) return broken;
    } else if (t == u"school_fees"_s) {
        if (!admin && !newRow.value(u"is_paid_by_parent"_s).toBool()) return broken;
    } else if (t == u"therapy_appointments"_s) {
        const QString status = str(newRow, u"status"_s);
        if (status != u"present"_s && status != u"absent"_s) return broken;
    } else if (t == u"appointment_requests"_s) {
        const QString from = str(oldRow, u"status"_s);
        const QString to = str(newRow, u"status"_s);
        const bool staff = admin || m_role == u"EDUCATOR"_s;
        const bool hasReason = !str(newRow, u"cancellation_reason"_s).isEmpty();
        bool ok = false;
        if (staff) {
            ok = (from == u"pending"_s && to == u"confirmed"_s &&
                  !newRow.value(u"scheduled_date_time"_s).isNull()) ||
                 (from == u"pending"_s && to == u"rejected"_s && hasReason) ||
                 (from == u"confirmed"_s && to == u"canceled"_s && hasReason);
        } else {
            ok = (from == u"pending"_s || from == u"confirmed"_s) && to == u"canceled"_s && hasReason;
        }
        if (!ok) return broken;
    }
    return UpdateVerdict::Allowed;
}

// ---- deletes ----

bool AccessPolicy::canDelete(const QString& table, const QJsonObject& row) {
    if (m_standing == Standing::Service) return true;
    if (!canRead(table, row)) return false;
    if (m_standing == Standing::Anon)
        return table != u"profiles"_s && table != u"school_tenants"_s && table != u"app_config"_s &&
               schoolOf(table, row) == kDemo;
    return m_standing == Standing::Approved && deleteApproved(table, row);
}

bool AccessPolicy::deleteApproved(const QString& t, const QJsonObject& row) {
    const bool admin = m_role == u"ADMIN"_s;
    const bool educator = m_role == u"EDUCATOR"_s;
    const QString child = str(row, u"child_id"_s);
    if (t == u"profiles"_s) return admin && str(row, u"role"_s) != u"ADMIN"_s;
    if (kAdminOnlyTables.contains(t) || t == u"educator_classes"_s || t == u"children"_s ||
        t == u"school_fees"_s || t == u"therapy_appointments"_s)
        return admin;
    if (t == u"daily_events"_s || t == u"locker_notes"_s)
        return admin || (educator && !child.isEmpty() && classChildren().contains(child));
    if (t == u"lunch_bookings"_s) return admin || (m_role == u"PARENT"_s && myChildren().contains(child));
    if (t == u"announcements"_s || t == u"school_documents"_s) return admin || educator;
    return false;
}

} // namespace server
