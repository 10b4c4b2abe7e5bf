#pragma once

// The access rules of every table for one caller, kept between requests by AccessContexts: the caller's
// profile and the derived sets (myChildren, myClasses, classChildren) are loaded lazily and
// kept, so row checks cost no extra queries beyond a few cached look-ups. What holds for every table (the
// caller's school, the demo sandbox, unapproved callers, the service key) is here; what a table's rows
// allow is in the table's record (table_rules.h).

#include "core/api_types.h"
#include "rest/query_model.h"
#include "rest/row_store.h"
#include "rest/sql_fragment.h"
#include "schema/table_schema.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace server {

inline constexpr auto kDemoSchoolId = "demo_school_123";

class AccessPolicy {
public:
    enum class Standing { Service, Anon, NoProfile, Unapproved, Approved };
    enum class UpdateVerdict { Skip, Allowed, ColumnDenied, RowRuleBroken };

    AccessPolicy(RowStore& store, const Caller& caller);

    // Whether a policy loads rows of `table` (the caller's profile, children, classes, looked-up
    // rows): a write to it may change what an already built policy would decide.
    static bool readsTable(const QString& table);
    static const QStringList& readTables();

    Standing standing() const { return m_standing; }
    bool isService() const { return m_standing == Standing::Service; }
    bool isApproved() const { return m_standing == Standing::Approved; }
    const QString& userId() const { return m_userId; }
    const QString& schoolId() const { return m_schoolId; }
    const QString& role() const { return m_role; }
    bool isAdmin() const { return isApproved() && m_role == QLatin1String("ADMIN"); }
    bool isEducator() const { return isApproved() && m_role == QLatin1String("EDUCATOR"); }
    bool isStaff() const { return isAdmin() || isEducator(); }
    bool isParent() const { return isApproved() && m_role == QLatin1String("PARENT"); }
    bool isDelegate() const { return isApproved() && m_role == QLatin1String("DELEGATE"); }
    bool isFamily() const { return isParent() || isDelegate(); }
    const QJsonObject& profile() const { return m_profile; }

    // SQL narrowing of a read: nullopt = nothing is readable; an empty fragment = no narrowing. A school
    // term that the request's own top-level filters already state is left out: said twice, it leads
    // SQLite to the (school_id, …) index and a walk of the whole school's rows.
    std::optional<SqlFragment> readScope(const TableDef& table, const QList<FilterNode>& filters = {});
    // Whether readScope alone decides visibility, so paging can happen in SQL.
    bool readScopeIsExact(const TableDef& table) const;

    bool canRead(const QString& table, const QJsonObject& row);
    // A readable row as this caller may see it, its hidden columns masked (the record's HiddenColumns).
    // readsWholeRows tells whether it never changes one.
    QJsonObject readableRow(const QString& table, const QJsonObject& row);
    bool readsWholeRows(const QString& table) const;
    // The table as this caller reads it, for every read's FROM: empty when every row is read whole,
    // otherwise a subquery with the hidden columns masked, so that filters, order and counts see what
    // the answer shows.
    SqlFragment readSource(const TableDef& table);
    // canRead, for a row that is delivered as it is (change events): only when no column of it is hidden.
    bool canReadWhole(const QString& table, const QJsonObject& row);
    bool canInsert(const QString& table, const QJsonObject& row);
    UpdateVerdict checkUpdate(const QString& table, const QJsonObject& oldRow, const QJsonObject& newRow);
    bool canDelete(const QString& table, const QJsonObject& row);
    // The record's guards on a row about to be written (inserted, or either side of an update) or deleted,
    // once the rules above allowed it: throw ApiError when the row's state or the day refuses it.
    void guardWrite(const QString& table, const QJsonObject& row);
    void guardDelete(const QString& table, const QJsonObject& row);

    // Cached look-ups by id (nullopt when absent): a row of any table keyed by `id`, and the usual ones.
    std::optional<QJsonObject> rowById(const QString& table, const QString& id);
    std::optional<QJsonObject> profileById(const QString& id);
    std::optional<QJsonObject> childById(const QString& id);
    std::optional<QJsonObject> classById(const QString& id);
    std::optional<QJsonObject> documentById(const QString& id);
    std::optional<QJsonObject> templateById(const QString& id);

    const QSet<QString>& myChildren();
    const QSet<QString>& myClasses();
    const QSet<QString>& classChildren();
    const QSet<QString>& myChildrenClasses();
    // The caller and everyone linked to one of myChildren (parent or guardian).
    const QSet<QString>& myFamilyPeople();

    // The school a row belongs to (empty when it belongs to none or cannot be told).
    QString schoolOf(const QString& table, const QJsonObject& row);

    // Helpers of the tables' records.
    RowStore& store() { return m_store; }
    bool isFamilyProfileOfSchool(const QJsonValue& profileId);
    bool childOfSchool(const QJsonValue& childId);
    // A family links as guardian only people of its own family, or accounts it made itself for the
    // purpose (a delegate, a second parent): never another family's account found by its e-mail or id.
    bool mayLinkAsGuardian(const QString& profileId);

private:
    std::optional<QJsonObject> lookup(QHash<QString, std::optional<QJsonObject>>& cache, const QString& table,
                                      const QString& id);
    // Whether `row` of `table` belongs to `school` (for a link, with its class of that school too).
    bool inSchool(const QString& table, const QJsonObject& row, const QString& school);
    // Whether every id the write adds to a reference column of `table` (all of `row`'s when `oldRow` is
    // null) names a row of the caller's school: nothing written may point into another school. Ids the
    // row already held are not judged again (a person deleted since may still be named there).
    bool referencesInSchool(const QString& table, const QJsonObject& row, const QJsonObject* oldRow);
    void loadFamilySets();
    void loadEducatorSets();

    RowStore& m_store;
    Standing m_standing = Standing::Anon;
    QString m_userId;
    QString m_schoolId;
    QString m_role;
    QJsonObject m_profile;

    std::optional<QSet<QString>> m_myChildren;
    std::optional<QSet<QString>> m_myChildrenClasses;
    std::optional<QSet<QString>> m_myClasses;
    std::optional<QSet<QString>> m_classChildren;
    std::optional<QSet<QString>> m_familyPeople;
    // By table, then by id.
    QHash<QString, QHash<QString, std::optional<QJsonObject>>> m_rows;
};

} // namespace server
