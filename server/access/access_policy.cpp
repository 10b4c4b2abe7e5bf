/*
 * Decides, for one caller, which rows of each table may be read, inserted, updated and deleted.
 * The constructor fixes a standing from the caller and their profile: service, anonymous, no
 * profile, unapproved or approved. Each check then combines that standing with the table's
 * TableRules, whose rules call back into the look-ups here. Rows read by id and the caller's
 * family and class sets are cached in the object, which is why AccessContexts drops it whenever
 * those tables may have changed. readScope and readSource shape SQL for selects, the can… methods
 * and checkUpdate judge single rows, and the guards throw instead of answering.
 */
#include "access/access_policy.h"

#include "access/lunch_deadline.h"
#include "access/table_rules.h"
#include "rest/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QString kDemo = QString::fromLatin1(kDemoSchoolId);

// Only keys of the new row are compared: a key in the new row but not the old counts as changed,
// and one only in the old does not. Old {a:1, b:2} and new {a:1, b:3} give {b}.
QSet<QString> changedColumns(const QJsonObject& oldRow, const QJsonObject& newRow) {
    QSet<QString> changed;
    for (auto it = newRow.begin(); it != newRow.end(); ++it)
        if (oldRow.value(it.key()) != it.value()) changed.insert(it.key());
    return changed;
}

// True when a non-negated equality condition in the list already fixes `column` to `value`, so the
// scope need not add the same condition again. Entries of other types are not looked into.
bool filtersPin(const QList<FilterNode>& filters, const QString& column, const QString& value) {
    return std::any_of(filters.begin(), filters.end(), [&](const FilterNode& f) {
        return f.type == FilterNode::Type::Condition && !f.negated && f.op == FilterOp::Eq &&
               f.column == column && f.value == value;
    });
}

} // namespace

// Service and anonymous callers are judged without reading anything. An authenticated caller's
// profile is fetched through the row cache, so later look-ups of it cost nothing.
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
    m_schoolId = rowText(m_profile, u"school_id"_s);
    m_role = rowText(m_profile, u"role"_s);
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
    // Misses are cached too, as none, so an id that names no row is queried once. An empty id
    // returns none without a query.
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

std::optional<QJsonObject> AccessPolicy::rowById(const QString& table, const QString& id) {
    // m_rows[table] creates the table's cache on first use.
    return lookup(m_rows[table], table, id);
}
std::optional<QJsonObject> AccessPolicy::profileById(const QString& id) {
    return rowById(u"profiles"_s, id);
}
std::optional<QJsonObject> AccessPolicy::childById(const QString& id) {
    return rowById(u"children"_s, id);
}
std::optional<QJsonObject> AccessPolicy::classById(const QString& id) {
    return rowById(u"school_classes"_s, id);
}
std::optional<QJsonObject> AccessPolicy::documentById(const QString& id) {
    return rowById(u"school_documents"_s, id);
}

// The sets are kept only once wholly read: a look-up cut short (a read's time budget, a failing
// statement) throws before anything is kept, so the next use reads them again instead of trusting a
// half-filled set that would hide the caller's own rows from then on.
void AccessPolicy::loadFamilySets() {
    // m_myChildren is assigned last and serves as the loaded marker, so both sets are kept
    // together or not at all.
    if (m_myChildren) return;
    QSet<QString> children;
    QSet<QString> classes;
    // Callers who are not approved get empty sets without a query.
    if (isApproved()) {
        // The caller's children in their school: those whose parent_id is the caller, or whose
        // guardian_ids JSON array holds the caller's id.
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
    // As in loadFamilySets, m_myClasses is assigned last and marks both sets as loaded.
    if (m_myClasses) return;
    QSet<QString> classes;
    QSet<QString> children;
    if (isApproved()) {
        // The join keeps only classes of the caller's school, so a link to a class elsewhere
        // grants nothing.
        const auto classRows = m_store.query(
            u"SELECT ec.class_id FROM educator_classes ec JOIN school_classes c ON c.id = ec.class_id "
            "WHERE ec.educator_id = ? AND c.school_id = ?"_s,
            {m_userId, m_schoolId});
        for (const auto& r : classRows)
            classes.insert(r.at(0).toString());
        // With no classes the children query is skipped, and that set stays empty.
        if (!classes.isEmpty()) {
            const auto childRows =
                m_store.query(u"SELECT id FROM children WHERE school_id = ? AND assigned_class_id IN "
                              "(SELECT value FROM json_each(?))"_s,
                              {m_schoolId, idListJson(classes)});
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

std::optional<QJsonObject> AccessPolicy::templateById(const QString& id) {
    return rowById(u"school_fee_templates"_s, id);
}

QString AccessPolicy::schoolOf(const QString& table, const QJsonObject& row) {
    const TableRules& rules = tableRules(table);
    // A table whose school follows another row supplies its own rule; otherwise the row's
    // school_id column is taken.
    return rules.schoolOf ? rules.schoolOf(*this, row) : rowText(row, u"school_id"_s);
}

bool AccessPolicy::inSchool(const QString& table, const QJsonObject& row, const QString& school) {
    // An empty school never matches, even a row without a school.
    if (school.isEmpty() || schoolOf(table, row) != school) return false;
    const TableRules& rules = tableRules(table);
    return !rules.writtenInSchool || rules.writtenInSchool(*this, row, school);
}

bool AccessPolicy::isFamilyProfileOfSchool(const QJsonValue& profileId) {
    const auto p = profileById(profileId.toString());
    if (!p) return false;
    const QString role = rowText(*p, u"role"_s);
    // Only profiles in the caller's school with role PARENT or DELEGATE count.
    return rowText(*p, u"school_id"_s) == m_schoolId && (role == u"PARENT"_s || role == u"DELEGATE"_s);
}

bool AccessPolicy::childOfSchool(const QJsonValue& childId) {
    const auto c = childById(childId.toString());
    return c && rowText(*c, u"school_id"_s) == m_schoolId;
}

// ---- reads ----

std::optional<SqlFragment> AccessPolicy::readScope(const TableDef& table, const QList<FilterNode>& filters) {
    const TableRules& rules = tableRules(table.name);
    // An empty fragment means no restriction; none means no rows at all.
    if (m_standing == Standing::Service || rules.public_) return SqlFragment{};
    QString school;
    switch (m_standing) {
    case Standing::Anon:
        // Anonymous callers read only the demo school, of tables whose rules offer demo data, and
        // get no readSql narrowing below.
        if (rules.demo == TableRules::Demo::None) return std::nullopt;
        school = kDemo;
        break;
    case Standing::Unapproved:
        if (!rules.unapprovedReadsOwnRow) return std::nullopt;
        // An unapproved caller reads only the row whose id is their own, on tables that allow it.
        return SqlFragment{u"\"id\" = ?"_s, {m_userId}};
    case Standing::Approved:
        school = m_schoolId;
        break;
    // Callers without a profile, and any other standing, read nothing.
    default:
        return std::nullopt;
    }
    SqlFragment scope;
    // A table with schoolSql scopes itself. Otherwise school_id = school is added, unless the
    // query's filters already pin that very school.
    if (rules.schoolSql)
        scope = rules.schoolSql(school);
    else if (!filtersPin(filters, u"school_id"_s, school))
        scope = {u"\"school_id\" = ?"_s, {school}};
    if (m_standing == Standing::Anon || !rules.readSql) return scope;
    const auto narrow = rules.readSql(*this);
    // A readSql that gives none denies every row; otherwise the school scope and the narrowing
    // must both hold.
    if (!narrow) return std::nullopt;
    return SqlFragment::conjunction({scope, *narrow});
}

bool AccessPolicy::readScopeIsExact(const TableDef& table) const {
    // Only approved callers can get false, when the table's readSqlExact rule says so for them.
    if (m_standing != Standing::Approved) return true;
    const TableRules& rules = tableRules(table.name);
    return !rules.readSqlExact || rules.readSqlExact(*this);
}

// Row-by-row counterpart of readScope, with the same cases per standing. Approved callers must
// also pass the table's read rule when it has one.
bool AccessPolicy::canRead(const QString& table, const QJsonObject& row) {
    const TableRules& rules = tableRules(table);
    if (m_standing == Standing::Service || rules.public_) return true;
    switch (m_standing) {
    case Standing::Anon:
        return rules.demo != TableRules::Demo::None && schoolOf(table, row) == kDemo;
    case Standing::Unapproved:
        return rules.unapprovedReadsOwnRow && rowText(row, u"id"_s) == m_userId;
    case Standing::Approved:
        return schoolOf(table, row) == m_schoolId && (!rules.read || rules.read(*this, row));
    default:
        return false;
    }
}

bool AccessPolicy::readsWholeRows(const QString& table) const {
    // Callers who are not approved are never masked; for approved ones, the table's hidden columns
    // decide.
    return !isApproved() || !tableRules(table).hidden.masks(*this);
}

QJsonObject AccessPolicy::readableRow(const QString& table, const QJsonObject& row) {
    if (readsWholeRows(table)) return row;
    const HiddenColumns& hidden = tableRules(table).hidden;
    // Rows whose id is in the hidden rules' whole-row set are returned unmasked; any other row
    // gets the masked copy.
    if (hidden.wholeRows(*this).contains(rowText(row, u"id"_s))) return row;
    return hidden.masked(row);
}

SqlFragment AccessPolicy::readSource(const TableDef& table) {
    // An empty fragment when no masking applies.
    if (readsWholeRows(table.name)) return {};
    const HiddenColumns& hidden = tableRules(table.name).hidden;
    return hidden.maskedSource(table.name, table.columnNames(), hidden.wholeRows(*this));
}

bool AccessPolicy::canReadWhole(const QString& table, const QJsonObject& row) {
    return canRead(table, row) && (readsWholeRows(table) ||
                                   tableRules(table).hidden.wholeRows(*this).contains(rowText(row, u"id"_s)));
}

// ---- inserts ----

bool AccessPolicy::canInsert(const QString& table, const QJsonObject& row) {
    // Service inserts anything. Anonymous callers pass either the table's anonymousInsert rule or,
    // on fully demo tables, a row in the demo school. Unapproved and profile-less callers insert
    // nothing.
    const TableRules& rules = tableRules(table);
    switch (m_standing) {
    case Standing::Service:
        return true;
    case Standing::Anon:
        if (rules.anonymousInsert && rules.anonymousInsert(*this, row)) return true;
        return rules.demo == TableRules::Demo::Full && inSchool(table, row, kDemo);
    case Standing::Approved:
        // In an approved caller's row, columns set only by procedures must be null or absent. Then
        // the insert rule's presence, the school, the references and the rule's own check must all
        // hold, with the rule checked last.
        for (const auto& c : rules.procedureColumns)
            if (!row.value(c).isNull() && !row.value(c).isUndefined()) return false;
        return rules.insert && inSchool(table, row, m_schoolId) && referencesInSchool(table, row, nullptr) &&
               rules.insert(*this, row);
    default:
        return false;
    }
}

// ---- references ----

bool AccessPolicy::referencesInSchool(const QString& table, const QJsonObject& row,
                                      const QJsonObject* oldRow) {
    // The named row of any table, its school told by that table's own record (every reference's table is
    // keyed by `id`: allTableRules checks it at start).
    const auto inMySchool = [&](const QString& target, const QJsonValue& id) {
        // An id that is not a string, a number say, is refused.
        if (!id.isString()) return false;
        const std::optional<QJsonObject> found = rowById(target, id.toString());
        return found && schoolOf(target, *found) == m_schoolId;
    };
    for (const Reference& reference : tableRules(table).references) {
        const QJsonValue value = row.value(reference.column);
        if (value.isNull() || value.isUndefined()) continue;
        const QJsonValue before = oldRow ? oldRow->value(reference.column) : QJsonValue();
        // For an array, only ids not already in the old array are checked, so an update that keeps
        // an id which has since left the school still passes. Old [a] and new [a, b] look up only
        // b.
        if (value.isArray()) {
            const QJsonArray held = before.toArray();
            for (const auto& id : value.toArray())
                if (!held.contains(id) && !inMySchool(reference.table, id)) return false;
        } else if (value != before && !inMySchool(reference.table, value)) {
            return false;
        }
    }
    return true;
}

// ---- updates ----

AccessPolicy::UpdateVerdict AccessPolicy::checkUpdate(const QString& t, const QJsonObject& oldRow,
                                                      const QJsonObject& newRow) {
    // Skip is returned for rows the caller may not update at all, ColumnDenied when a changed
    // column is not granted, and RowRuleBroken when the new row breaks a rule.
    if (m_standing == Standing::Service) return UpdateVerdict::Allowed;
    if (!canRead(t, oldRow)) return UpdateVerdict::Skip;
    const TableRules& rules = tableRules(t);
    const QSet<QString> changed = changedColumns(oldRow, newRow);

    ColumnGrant grant;
    if (m_standing == Standing::Anon) {
        if (rules.demo == TableRules::Demo::None) return UpdateVerdict::Skip;
        // Anonymous callers may change any column of demo rows, apart from those the loop below
        // refuses for everybody.
        grant.all = true;
    } else if (m_standing != Standing::Approved || !rules.update) {
        return UpdateVerdict::Skip;
    } else {
        grant = rules.update(*this, oldRow);
    }
    if (!grant.granted()) return UpdateVerdict::Skip;

    // id, school_id and procedure columns are refused even under a grant of all columns.
    for (const auto& c : changed)
        if (c == u"id"_s || c == u"school_id"_s || !grant.allows(c) || rules.procedureColumns.contains(c))
            return UpdateVerdict::ColumnDenied;
    // An update that changes nothing is allowed before any new-row check.
    if (changed.isEmpty()) return UpdateVerdict::Allowed;

    // The new row stays where the old one was: in the demo school for anonymous callers, in the
    // caller's school otherwise, also where the school follows another column (a link's educator
    // or class, a submission's document).
    const auto broken = UpdateVerdict::RowRuleBroken;
    if (!inSchool(t, newRow, m_standing == Standing::Anon ? kDemo : m_schoolId)) return broken;
    if (m_standing == Standing::Anon) return UpdateVerdict::Allowed;
    if (!referencesInSchool(t, newRow, &oldRow)) return broken;
    // The table's newRowRule sees the old row, the new row and the changed columns.
    if (rules.newRowRule && !rules.newRowRule(*this, oldRow, newRow, changed)) return broken;
    return UpdateVerdict::Allowed;
}

// ---- deletes ----

bool AccessPolicy::canDelete(const QString& table, const QJsonObject& row) {
    if (m_standing == Standing::Service) return true;
    if (!canRead(table, row)) return false;
    const TableRules& rules = tableRules(table);
    if (m_standing == Standing::Anon)
        return rules.demo == TableRules::Demo::Full && schoolOf(table, row) == kDemo;
    // Unapproved and profile-less callers never delete; an approved caller needs the table's
    // remove rule.
    return m_standing == Standing::Approved && rules.remove && rules.remove(*this, row);
}

// ---- guards ----

void AccessPolicy::guardWrite(const QString& table, const QJsonObject& row) {
    // Tables marked with lunchDeadline hand the row to refuseAfterLunchDeadline; the rest pass
    // unchecked.
    if (tableRules(table).lunchDeadline) refuseAfterLunchDeadline(*this, m_store, table, row);
}

void AccessPolicy::guardDelete(const QString& table, const QJsonObject& row) {
    const TableRules& rules = tableRules(table);
    // Service callers skip the deletable test but still meet the write guard below, so the lunch
    // deadline holds for them too.
    if (m_standing != Standing::Service && rules.deletable && !rules.deletable(row))
        throw ApiError::changedMeanwhile(rules.notDeletableWhy);
    guardWrite(table, row);
}

const QSet<QString>& AccessPolicy::myFamilyPeople() {
    // Built once per object: the caller plus every parent and guardian of the caller's children.
    if (m_familyPeople) return *m_familyPeople;
    QSet<QString> people{m_userId};
    const QSet<QString>& children = myChildren();
    if (!children.isEmpty()) {
        const auto rows = m_store.query(
            u"SELECT parent_id, guardian_ids FROM children WHERE id IN (SELECT value FROM json_each(?))"_s,
            {idListJson(children)});
        for (const auto& r : rows) {
            if (!r.at(0).isNull()) people.insert(r.at(0).toString());
            // guardian_ids is stored as JSON text; text that is not an array adds nobody.
            for (const auto& g : QJsonDocument::fromJson(r.at(1).toString().toUtf8()).array())
                people.insert(g.toString());
        }
    }
    m_familyPeople = std::move(people);
    return *m_familyPeople;
}

bool AccessPolicy::mayLinkAsGuardian(const QString& profileId) {
    // True for the caller themselves, for a profile the caller created, or for someone already
    // parent or guardian of one of the caller's children in their school.
    if (profileId == m_userId) return true;
    const auto madeByMe = m_store.query(
        u"SELECT 1 FROM auth_account_creators WHERE profile_id = ? AND created_by = ? LIMIT 1"_s,
        {profileId, m_userId});
    if (!madeByMe.isEmpty()) return true;
    const auto inMyFamily = m_store.query(
        u"SELECT 1 FROM children WHERE school_id = ? AND id IN (SELECT value FROM json_each(?)) AND "
        "(parent_id = ? OR EXISTS (SELECT 1 FROM json_each(children.guardian_ids) WHERE value = ?)) LIMIT 1"_s,
        {m_schoolId, idListJson(myChildren()), profileId, profileId});
    return !inMyFamily.isEmpty();
}

} // namespace server
