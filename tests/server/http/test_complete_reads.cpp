/*
 * Builds three servers over the same seeded school and checks that each of five callers gets
 * exactly the rows that a separate working-out of the access rules predicts. The servers differ in
 * I/O threads and in inline read budget. World seeds one school of 500 children plus one child of
 * another school, then signs everyone in. Its expected sets are computed from the tables through
 * server->rows. readsOf turns those sets into request paths, and checkEveryCaller replays them on
 * a kept-alive raw connection and through fresh requests. accessFollowsTheWrites changes
 * approvals, guardians and classes between replays, then puts them back.
 */
#include "raw_http.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <map>

using namespace Qt::StringLiterals;
using testsupport::SeededUser;
using testsupport::TestServer;

namespace {

// Every seeded row of the checked data carries this school id, and the expected sets filter on it,
// so the row seeded under kOtherSchool never enters them.
const QString kCompleteReadsSchool = u"school-complete-reads"_s;
// The only child of this school names the first family's parent and the delegate, so a read that
// crossed schools would show up as an extra id.
const QString kOtherSchool = u"school-complete-reads-other"_s;
// Family 0 belongs to the created parent user. Families 1 to 499 get generated parent profiles, so
// 500 children and 499 profiles are seeded.
constexpr int kFamilies = 500;
// Children are spread over the classes by f % kClasses, so class-0 holds families 0, 20, 40 and so
// on, 25 children in all.
constexpr int kClasses = 20;
// readsOf gives three or four reads per caller and rounds cycle by i % reads.size(), so each read
// is asked between 12 and 17 times.
constexpr int kReadsPerCaller = 50;

// Zero-pads the family number into the last 12 digits of a fixed UUID, so family 7 gives
// 00000000-0000-4000-8000-000000000007. The number is written in base 10, and those digits are
// also valid hex.
QString childId(int family) {
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(family, 12, 10, QChar(u'0')))
        .toString(QUuid::WithoutBraces);
}
// Three-digit padding gives parent-007 for family 7. It names only the generated profiles of
// families 1 to 499.
QString parentId(int family) {
    return u"parent-%1"_s.arg(family, 3, 10, QChar(u'0'));
}
// class-0 to class-19. Only class-0 is linked to the educator.
QString classId(int k) {
    return u"class-%1"_s.arg(k);
}

// Collects each row's id as a string, so answers are compared with expected sets by membership,
// whatever their order.
QSet<QString> rowIdSet(const QJsonArray& rows) {
    QSet<QString> ids;
    for (const auto& row : rows)
        ids.insert(row.toObject().value(u"id"_s).toString());
    return ids;
}

// Turns guardian_ids into strings for the membership test in expectedChildren. An entry that is
// not a string becomes an empty string.
QSet<QString> asSet(const QJsonArray& values) {
    QSet<QString> out;
    for (const auto& v : values)
        out.insert(v.toString());
    return out;
}

// One server with a school of 500 families, seeded once, and the people whose reads are checked:
// the first family's parent, second parent and delegate, an educator of one class, the administrator.
struct World {
    // Each World owns its own server, so the three serving modes share no stored rows.
    std::unique_ptr<TestServer> server;
    // Keys are both lookup names and email local parts. std::map visits them alphabetically
    // (admin, delegate, educator, parent, secondParent), which fixes the order checkEveryCaller
    // uses.
    std::map<QString, SeededUser> people;
    // Bearer tokens under the same keys as people, filled only after all rows are seeded.
    std::map<QString, QString> tokens;

    // Schools come before users, classes before the educator link and the children, and sign-in
    // comes last, once every row is stored.
    explicit World(const server::ServerSettings& settings) {
        server = std::make_unique<TestServer>(settings);
        server->createSchool(u"Grande"_s, kCompleteReadsSchool);
        server->createSchool(u"Altra"_s, kOtherSchool);
        const auto person = [&](const QString& key, const QString& role) {
            people[key] = server->createUser(kCompleteReadsSchool, role, key + u"@grande.it"_s);
        };
        person(u"parent"_s, u"PARENT"_s);
        person(u"secondParent"_s, u"PARENT"_s);
        person(u"delegate"_s, u"DELEGATE"_s);
        person(u"educator"_s, u"EDUCATOR"_s);
        person(u"admin"_s, u"ADMIN"_s);

        QJsonArray classes;
        for (int k = 0; k < kClasses; ++k)
            classes.append(QJsonObject{{u"id"_s, classId(k)},
                                       {u"school_id"_s, kCompleteReadsSchool},
                                       {u"name"_s, u"Classe %1"_s.arg(k)},
                                       {u"color"_s, -11751600}});
        // Only class-0 gets an educator link, so the educator's expected children are those
        // assigned to class-0.
        server->seed(u"school_classes"_s, classes);
        server->seed(u"educator_classes"_s, {QJsonObject{{u"educator_id"_s, people[u"educator"_s].id},
                                                         {u"class_id"_s, classId(0)}}});

        // Filled in one pass over the families, then seeded table by table.
        QJsonArray parents, children, bookings, notes;
        // Starts at 1 because family 0's parent is the created parent user, not a generated
        // profile.
        for (int f = 1; f < kFamilies; ++f)
            parents.append(QJsonObject{{u"id"_s, parentId(f)},
                                       {u"school_id"_s, kCompleteReadsSchool},
                                       {u"first_name"_s, u"Genitore"_s},
                                       {u"last_name"_s, QString::number(f)},
                                       {u"email"_s, parentId(f) + u"@grande.it"_s},
                                       {u"role"_s, u"PARENT"_s},
                                       {u"is_approved"_s, true}});
        server->seed(u"profiles"_s, parents);
        for (int f = 0; f < kFamilies; ++f) {
            // Family 0 is the checked family. Its parent_id is the created parent, and its
            // guardians are the second parent and the delegate, so each of the three first sees
            // exactly childId(0). Every other family lists only its own parent as guardian.
            const bool first = f == 0;
            const QString parent = first ? people[u"parent"_s].id : parentId(f);
            const QJsonArray guardians =
                first ? QJsonArray{people[u"secondParent"_s].id, people[u"delegate"_s].id}
                      : QJsonArray{parent};
            children.append(QJsonObject{{u"id"_s, childId(f)},
                                        {u"school_id"_s, kCompleteReadsSchool},
                                        {u"first_name"_s, u"Bimbo %1"_s.arg(f)},
                                        {u"parent_id"_s, parent},
                                        {u"guardian_ids"_s, guardians},
                                        {u"assigned_class_id"_s, classId(f % kClasses)}});
            // Three bookings per child, with ids booking-f-day, giving 1500 in all.
            for (int day = 1; day <= 3; ++day)
                bookings.append(QJsonObject{{u"id"_s, u"booking-%1-%2"_s.arg(f).arg(day)},
                                            {u"school_id"_s, kCompleteReadsSchool},
                                            {u"child_id"_s, childId(f)},
                                            {u"date"_s, u"2026-12-0%1"_s.arg(day)},
                                            {u"booked_at"_s, u"2026-11-30T08:00:00"_s}});
            // Only even families get a locker note, 250 in all. The class-0 children are all
            // multiples of 20, so each of the 25 has one.
            if (f % 2 == 0)
                notes.append(QJsonObject{{u"id"_s, u"note-%1"_s.arg(f)},
                                         {u"school_id"_s, kCompleteReadsSchool},
                                         {u"child_id"_s, childId(f)},
                                         {u"educator_id"_s, people[u"educator"_s].id},
                                         {u"note"_s, u"Pannolini"_s},
                                         {u"date_added"_s, u"2026-12-01T09:00:00"_s}});
        }
        server->seed(u"children"_s, children);
        server->seed(u"lunch_bookings"_s, bookings);
        server->seed(u"locker_notes"_s, notes);
        // Rows of another school under the same ids' shapes: never in an answer of this school.
        server->seed(u"children"_s,
                     {QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                  {u"school_id"_s, kOtherSchool},
                                  {u"parent_id"_s, people[u"parent"_s].id},
                                  {u"guardian_ids"_s, QJsonArray{people[u"delegate"_s].id}}}});
        // Signs in all five people after every row exists.
        for (const auto& [key, user] : people)
            tokens[key] = server->signIn(user);
    }

    // The children `who` may read, worked out from the stored rows by the access rules themselves.
    QSet<QString> expectedChildren(const QString& who) {
        // Throws for an unknown key.
        const SeededUser& user = people.at(who);
        const QJsonArray profile = server->rows(u"profiles"_s, u"select=is_approved&id=eq."_s + user.id);
        // A missing or unapproved profile gives no children at all, whatever the links say.
        // accessFollowsTheWrites relies on this when it clears the second parent's approval.
        if (profile.isEmpty() || !profile.first().toObject().value(u"is_approved"_s).toBool()) return {};
        // All children of the checked school, with only the columns the rules look at.
        const QJsonArray children = server->rows(
            u"children"_s,
            u"select=id,parent_id,guardian_ids,assigned_class_id&school_id=eq."_s + kCompleteReadsSchool);
        // Classes linked to this user. The set is empty for anyone but the educator.
        QSet<QString> classes;
        for (const auto& link :
             server->rows(u"educator_classes"_s, u"select=class_id&educator_id=eq."_s + user.id))
            classes.insert(link.toObject().value(u"class_id"_s).toString());
        QSet<QString> out;
        for (const auto& value : children) {
            const QJsonObject child = value.toObject();
            // An admin sees every child of the school, and an educator only children in a linked
            // class. Any other role sees children whose parent_id is the user or whose
            // guardian_ids contains the user. For example, the delegate at first matches only
            // childId(0) through guardian_ids.
            const bool visible =
                user.role == u"ADMIN"_s ||
                (user.role == u"EDUCATOR"_s
                     ? classes.contains(child.value(u"assigned_class_id"_s).toString())
                     : child.value(u"parent_id"_s).toString() == user.id ||
                           asSet(child.value(u"guardian_ids"_s).toArray()).contains(user.id));
            if (visible) out.insert(child.value(u"id"_s).toString());
        }
        return out;
    }

    // The rows of a child-scoped table whose child `who` may read.
    QSet<QString> expectedOfChildren(const QString& table, const QSet<QString>& children) {
        QSet<QString> out;
        for (const auto& value :
             server->rows(table, u"select=id,child_id&school_id=eq."_s + kCompleteReadsSchool))
            if (children.contains(value.toObject().value(u"child_id"_s).toString()))
                out.insert(value.toObject().value(u"id"_s).toString());
        return out;
    }
};

// One request path and the exact set of ids its answer must hold.
struct Read {
    QString path;
    QSet<QString> expected;
};

} // namespace

// Whatever answers a read — the event loop, an I/O thread, a read worker — and however warm its
// kept access context is, the rows that come back are exactly those the access rules give when
// worked out afresh from the stored rows, before and after writes that change what a context was
// built from.
class CompleteReadsTest : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<World>> m_worlds;

    // Throws if no world has that name.
    World& world(const QString& name) { return *m_worlds.at(name); }

    QList<Read> readsOf(World& w, const QString& who) {
        // The unfiltered children read expects the same set as the school-filtered one, so the
        // other school's child must not appear in it.
        const QSet<QString> children = w.expectedChildren(who);
        QList<Read> reads{
            {u"/rest/v1/children?select=id&school_id=eq."_s + kCompleteReadsSchool, children},
            {u"/rest/v1/children?select=id"_s, children},
            // A delegate brings and collects the children: their bookings are the parents' to read.
            {u"/rest/v1/lunch_bookings?select=id&school_id=eq."_s + kCompleteReadsSchool,
             w.people.at(who).role == u"DELEGATE"_s ? QSet<QString>()
                                                    : w.expectedOfChildren(u"lunch_bookings"_s, children)},
        };
        // Only the educator and the admin get a locker notes read.
        if (w.people.at(who).role != u"PARENT"_s && w.people.at(who).role != u"DELEGATE"_s)
            reads.append(
                {u"/rest/v1/locker_notes?select=id"_s, w.expectedOfChildren(u"locker_notes"_s, children)});
        // Only the first parent gets a parent_id-filtered read. Its expected set keeps childId(0)
        // only if the rules currently grant that child.
        if (who == u"parent"_s) {
            QSet<QString> own;
            for (const auto& id : children)
                if (id == childId(0)) own.insert(id);
            reads.append({u"/rest/v1/children?select=id&parent_id=eq."_s + w.people.at(who).id, own});
        }
        return reads;
    }

    // Every read of every caller, `rounds` times each, half on one kept-alive connection per caller and
    // half on a connection of its own.
    void checkEveryCaller(World& w, int rounds) {
        // Each caller gets one raw connection that stays open for all of its even rounds.
        for (const auto& [who, user] : w.people) {
            const QList<Read> reads = readsOf(w, who);
            RawHttp kept(w.server->url());
            for (int i = 0; i < rounds; ++i) {
                const Read& read = reads.at(i % reads.size());
                QSet<QString> got;
                // Even rounds go over the kept raw connection with hand-built headers, and odd
                // rounds use the server's own send helper.
                if (i % 2 == 0) {
                    kept.send(rawRequest("GET " + read.path.toUtf8() + " HTTP/1.1",
                                         {"host: 127.0.0.1", "apikey: " + w.server->anonKey().toLatin1(),
                                          "authorization: Bearer " + w.tokens.at(who).toLatin1()}));
                    const auto answer = kept.answer();
                    // On failure QVERIFY2 returns from this helper, so the callers after this one
                    // are not checked.
                    QVERIFY2(answer && answer->status == 200, qPrintable(who + u' ' + read.path));
                    got = rowIdSet(QJsonDocument::fromJson(answer->body).array());
                } else {
                    const auto reply =
                        w.server->send("GET", read.path, w.server->headersFor(w.tokens.at(who)));
                    QVERIFY2(reply.status == 200, qPrintable(who + u' ' + read.path));
                    got = rowIdSet(reply.array());
                }
                // Whole sets are compared, so a missing row and an extra row both fail. The
                // message gives only the two sizes.
                if (got != read.expected)
                    QFAIL(qPrintable(u"%1, read %2 of %3: %4 rows, expected %5"_s.arg(who, read.path)
                                         .arg(i)
                                         .arg(got.size())
                                         .arg(read.expected.size())));
            }
        }
    }

    // Writes with the service key rather than a caller's token and requires 204.
    void patch(World& w, const QString& table, const QString& filter, const QJsonObject& values) {
        const auto reply = w.server->send("PATCH", u"/rest/v1/"_s + table + u'?' + filter,
                                          w.server->headersFor(w.server->serviceKey()),
                                          QJsonDocument(values).toJson(QJsonDocument::Compact));
        QCOMPARE(reply.status, 204);
    }

private Q_SLOTS:
    // Builds the three worlds once, and both test functions reuse them.
    void initTestCase() {
        const auto settings = [](int ioThreads, int inlineMicros) {
            server::ServerSettings s;
            s.logRequests = false;
            s.ioThreads = ioThreads;
            s.inlineReadMicros = inlineMicros;
            return s;
        };
        // A short read budget sends reads to the workers, and cuts some short half-way, at any point.
        m_worlds[u"event loop"_s] = std::make_unique<World>(settings(0, server::kInlineReadMicros));
        // Same read budget as the event loop world, but sockets are served on two I/O threads.
        m_worlds[u"I/O threads"_s] = std::make_unique<World>(settings(2, server::kInlineReadMicros));
        m_worlds[u"short budget"_s] = std::make_unique<World>(settings(2, 30));
    }
    // Destroying the worlds stops their servers.
    void cleanupTestCase() { m_worlds.clear(); }

    // One row per world, named by its key, in map order.
    void everyCallerReadsAllItsRows_data() {
        QTest::addColumn<QString>("serving");
        for (const auto& [name, w] : m_worlds)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyCallerReadsAllItsRows() {
        QFETCH(QString, serving);
        checkEveryCaller(world(serving), kReadsPerCaller);
    }

    // Runs the same write sequence against each of the three worlds in turn.
    void accessFollowsTheWrites_data() { everyCallerReadsAllItsRows_data(); }
    void accessFollowsTheWrites() {
        QFETCH(QString, serving);
        World& w = world(serving);
        const QString secondParent = w.people.at(u"secondParent"_s).id;
        const QString delegate = w.people.at(u"delegate"_s).id;
        checkEveryCaller(w, 10); // contexts warm

        // With approval cleared, the expected set is confirmed empty before the server is asked.
        // Approving again restores childId(0).
        patch(w, u"profiles"_s, u"id=eq."_s + secondParent, {{u"is_approved"_s, false}});
        QVERIFY(w.expectedChildren(u"secondParent"_s).isEmpty());
        checkEveryCaller(w, 10);
        patch(w, u"profiles"_s, u"id=eq."_s + secondParent, {{u"is_approved"_s, true}});
        checkEveryCaller(w, 10);

        // The delegate is made a guardian of another family's child too.
        patch(w, u"children"_s, u"id=eq."_s + childId(7),
              {{u"guardian_ids"_s, QJsonArray{parentId(7), delegate}}});
        // childId(0) through the original link plus childId(7) through the new one.
        QCOMPARE(w.expectedChildren(u"delegate"_s).size(), 2);
        checkEveryCaller(w, 10);

        // A child of the educator's class moves to another class, and one comes in.
        patch(w, u"children"_s, u"id=eq."_s + childId(20), {{u"assigned_class_id"_s, classId(1)}});
        patch(w, u"children"_s, u"id=eq."_s + childId(21), {{u"assigned_class_id"_s, classId(0)}});
        checkEveryCaller(w, 10);

        // Back as it was, for the other tests.
        patch(w, u"children"_s, u"id=eq."_s + childId(7), {{u"guardian_ids"_s, QJsonArray{parentId(7)}}});
        patch(w, u"children"_s, u"id=eq."_s + childId(20), {{u"assigned_class_id"_s, classId(0)}});
        patch(w, u"children"_s, u"id=eq."_s + childId(21), {{u"assigned_class_id"_s, classId(1)}});
        checkEveryCaller(w, 10);
    }
};

PIMBROOK_TEST_CLASS(CompleteReadsTest)
#include "test_complete_reads.moc"
