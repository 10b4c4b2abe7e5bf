/*
 * Fills a DataFixture with a fixed set of tenants, profiles, classes, children and per-school
 * content, so each access test starts from the same rows. Each table gets its own seed() call, and
 * a refusal from the server throws. person() builds profile rows whose first name is the
 * upper-cased id and whose email is the id at the example.it domain, and tests later match on
 * both. Rows belong to a school through school_id, and children point at classes, parents and
 * guardians by id. callerNamed() maps the names used in data-driven test rows to a Caller.
 */
#pragma once

// Two schools and the demo sandbox with one person of every kind, for the access-rule tests.
//
// S1: ADMIN a1, EDUCATOR e1 (linked to class k1 of S1 and to k9 of S2), PARENT p1 (child c1 in k1),
//     DELEGATE d1 (guardian of c1; fees f1, f3 paid), PARENT p2 (child c2 in k2), unapproved PARENT u1; child
//     c3 has no family.
// S2: ADMIN b1, class k9, child x1.  Demo: class dk, child dc.  "ghost" has a token but no profile.

#include "data_fixture.h"

namespace datatest {

// For example, person("p2", "S1", "PARENT") gives first_name "P2" and last_name "Test". approved
// defaults to true, and only u1 is seeded unapproved.
inline QJsonObject person(const QString& id, const QString& school, const QString& role,
                          bool approved = true) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("school_id"), school},
            {QStringLiteral("first_name"), id.toUpper()},
            {QStringLiteral("last_name"), QStringLiteral("Test")},
            {QStringLiteral("email"), id + QStringLiteral("@example.it")},
            {QStringLiteral("role"), role},
            {QStringLiteral("is_approved"), approved}};
}

inline void seedSchoolWorld(DataFixture& f) {
    using namespace Qt::StringLiterals;
    // A JSON null leaves a link empty, as for c3's parent and class or ev3's child.
    const QJsonValue null(QJsonValue::Null);
    f.seed(u"profiles"_s,
           {person(u"a1"_s, u"S1"_s, u"ADMIN"_s), person(u"e1"_s, u"S1"_s, u"EDUCATOR"_s),
            person(u"p1"_s, u"S1"_s, u"PARENT"_s), person(u"d1"_s, u"S1"_s, u"DELEGATE"_s),
            person(u"p2"_s, u"S1"_s, u"PARENT"_s), person(u"u1"_s, u"S1"_s, u"PARENT"_s, false),
            person(u"b1"_s, u"S2"_s, u"ADMIN"_s)});
    // demo_school_123 is the sandbox tenant that anonymous callers read and write.
    f.seed(u"school_tenants"_s, {QJsonObject{{u"id"_s, u"S1"_s}, {u"name"_s, u"Uno"_s}},
                                 QJsonObject{{u"id"_s, u"S2"_s}, {u"name"_s, u"Due"_s}},
                                 QJsonObject{{u"id"_s, u"demo_school_123"_s}, {u"name"_s, u"Demo"_s}}});
    const auto cls = [](const QString& id, const QString& school) {
        return QJsonObject{{u"id"_s, id}, {u"school_id"_s, school}, {u"name"_s, id}, {u"color"_s, -11751600}};
    };
    f.seed(u"school_classes"_s, {cls(u"k1"_s, u"S1"_s), cls(u"k2"_s, u"S1"_s), cls(u"k9"_s, u"S2"_s),
                                 cls(u"dk"_s, u"demo_school_123"_s)});
    // e1 is linked to k1 in S1 and to k9 in S2. The access tests expect e1 to read c1 but not x1,
    // so the link into S2 widens nothing.
    f.seed(u"educator_classes"_s, {QJsonObject{{u"educator_id"_s, u"e1"_s}, {u"class_id"_s, u"k1"_s}},
                                   QJsonObject{{u"educator_id"_s, u"e1"_s}, {u"class_id"_s, u"k9"_s}}});
    const auto child = [&](const QString& id, const QString& school, const QJsonValue& parent,
                           const QJsonValue& guardians, const QJsonValue& cls) {
        return QJsonObject{{u"id"_s, id},
                           {u"school_id"_s, school},
                           {u"parent_id"_s, parent},
                           {u"guardian_ids"_s, guardians},
                           {u"assigned_class_id"_s, cls},
                           {u"first_name"_s, id}};
    };
    // Only c1 has a guardian, d1. c2 has a parent but no guardians, and c3 has neither parent nor
    // class.
    f.seed(u"children"_s,
           {child(u"c1"_s, u"S1"_s, u"p1"_s, QJsonArray{u"d1"_s}, u"k1"_s),
            child(u"c2"_s, u"S1"_s, u"p2"_s, null, u"k2"_s), child(u"c3"_s, u"S1"_s, null, null, null),
            child(u"x1"_s, u"S2"_s, null, null, u"k9"_s),
            child(u"dc"_s, u"demo_school_123"_s, null, null, u"dk"_s)});
    const auto event = [&](const QString& id, const QString& school, const QJsonValue& childId) {
        return QJsonObject{{u"id"_s, id},
                           {u"school_id"_s, school},
                           {u"title"_s, u"t"_s},
                           {u"description"_s, u"d"_s},
                           {u"author_id"_s, u"a1"_s},
                           {u"date"_s, u"2025-03-01T10:00:00"_s},
                           {u"type"_s, u"meal"_s},
                           {u"child_id"_s, childId}};
    };
    // ev3 has no child, which makes it a school-wide row. evx belongs to S2. Every event names a1
    // as author.
    f.seed(u"daily_events"_s, {event(u"ev1"_s, u"S1"_s, u"c1"_s), event(u"ev2"_s, u"S1"_s, u"c2"_s),
                               event(u"ev3"_s, u"S1"_s, null), event(u"evx"_s, u"S2"_s, u"x1"_s)});
    const auto fee = [](const QString& id, const QString& childId) {
        return QJsonObject{{u"id"_s, id},
                           {u"school_id"_s, u"S1"_s},
                           {u"child_id"_s, childId},
                           {u"description"_s, u"Retta "_s + id},
                           {u"iban"_s, u"IT00"_s},
                           {u"amount"_s, 120.5},
                           {u"due_date"_s, u"2025-03-10T00:00:00"_s}};
    };
    // f3 differs from f1 and f2 only by carrying is_paid_by_parent, and it is posted in a call of
    // its own rather than in the same array.
    QJsonObject paid = fee(u"f3"_s, u"c1"_s);
    paid.insert(u"is_paid_by_parent"_s, true);
    f.seed(u"school_fees"_s, {fee(u"f1"_s, u"c1"_s), fee(u"f2"_s, u"c2"_s)});
    f.seed(u"school_fees"_s, {paid});
    const auto msg = [&](const QString& id, const QString& scope, const QJsonValue& target) {
        return QJsonObject{{u"id"_s, id},      {u"school_id"_s, u"S1"_s}, {u"sender_id"_s, u"a1"_s},
                           {u"content"_s, id}, {u"scope"_s, scope},       {u"target_id"_s, target}};
    };
    // CLASS and CLASS_PARENTS messages target a class id, FAMILY messages target a child id, and
    // the GLOBAL one has no target. All six messages are in S1 and are sent by a1.
    f.seed(u"chat_messages"_s,
           {msg(u"m1"_s, u"GLOBAL"_s, null), msg(u"m2"_s, u"CLASS"_s, u"k1"_s),
            msg(u"m3"_s, u"CLASS"_s, u"k2"_s), msg(u"m4"_s, u"FAMILY"_s, u"c1"_s),
            msg(u"m5"_s, u"FAMILY"_s, u"c2"_s), msg(u"m6"_s, u"CLASS_PARENTS"_s, u"k1"_s)});
    const auto ann = [&](const QString& id, const QString& school, const QString& author,
                         const QJsonValue& audience, const QJsonValue& target) {
        return QJsonObject{{u"id"_s, id},
                           {u"school_id"_s, school},
                           {u"title"_s, id},
                           {u"content"_s, u"c"_s},
                           {u"author_id"_s, author},
                           {u"date"_s, u"2025-03-01T08:00:00"_s},
                           {u"target_audience"_s, audience},
                           {u"target_class_id"_s, target}};
    };
    // an9 is in S2 but names a1 of S1 as author, so a reader in S2 can see the announcement but
    // not the embedded author profile.
    f.seed(u"announcements"_s, {ann(u"an1"_s, u"S1"_s, u"a1"_s, u"all"_s, null),
                                ann(u"an2"_s, u"S1"_s, u"a1"_s, u"educators"_s, null),
                                ann(u"an3"_s, u"S1"_s, u"a1"_s, u"specificClass"_s, u"k1"_s),
                                ann(u"an4"_s, u"S1"_s, u"a1"_s, u"specificClass"_s, u"k2"_s),
                                ann(u"an9"_s, u"S2"_s, u"a1"_s, u"all"_s, null)});
    f.seed(u"therapy_appointments"_s, {QJsonObject{{u"id"_s, u"t1"_s},
                                                   {u"school_id"_s, u"S1"_s},
                                                   {u"child_id"_s, u"c1"_s},
                                                   {u"scheduled_date_time"_s, u"2025-03-05T10:00:00"_s}}});
    // Both requests are addressed to e1: r1 comes from p1 and r2 from p2.
    const auto req = [](const QString& id, const QString& parent) {
        return QJsonObject{
            {u"id"_s, id}, {u"school_id"_s, u"S1"_s}, {u"parent_id"_s, parent}, {u"educator_id"_s, u"e1"_s}};
    };
    f.seed(u"appointment_requests"_s, {req(u"r1"_s, u"p1"_s), req(u"r2"_s, u"p2"_s)});
    // l1 books c1 for 2025-03-04, the day the access-rule tests fix the wall clock to. An upsert
    // on child_id and date for that day therefore merges onto l1.
    f.seed(u"lunch_bookings"_s, {QJsonObject{{u"id"_s, u"l1"_s},
                                             {u"school_id"_s, u"S1"_s},
                                             {u"child_id"_s, u"c1"_s},
                                             {u"date"_s, u"2025-03-04"_s},
                                             {u"booked_at"_s, u"2025-03-03T09:00:00"_s}}});
    // The only app_config row, which anonymous callers may read.
    f.seed(u"app_config"_s, {QJsonObject{{u"key"_s, u"min_required_version"_s}, {u"value"_s, u"1.0.0"_s}}});
    // Seeding publishes changes too. Clearing them lets a test assert only on what its own request
    // published.
    f.changes.clear();
}

// Any other name becomes an authenticated user whether or not a profile exists for it, and ghost
// relies on this.
inline server::Caller callerNamed(const QString& name) {
    if (name == QLatin1String("anon")) return anon();
    if (name == QLatin1String("service")) return service();
    return user(name);
}

} // namespace datatest
