// The role rules the people providers apply on the client, checked on their own: the server applies the
// same rules, so a fault here would pass every test that goes through it.
//
// Children: "own" (parent p1, guardian g1, class A), "noClass" (parent p2, no class), "guarded" (parent p3,
// p1 among its guardians, class B), "elsewhere" (parent p4, class Z, which is not in the list).
// Classes in list order A, B, C. Educators: e1 assigned B then A, a second e1 entry assigned C, e2 none.

#include "record_ids.h"
#include "rule_records.h"
#include "services/rules/role_visibility.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using servicestest::sectionClass;
using testsupport::idsOf;

namespace {

ChildProfile placedChild(const QString& id, const QString& parent, const QStringList& guardians,
                         std::optional<QString> classId) {
    ChildProfile c;
    c.id = id;
    c.parentId = parent;
    c.guardianIds = guardians;
    c.assignedClassId = std::move(classId);
    return c;
}

EducatorProfile educator(const QString& id, const QStringList& classIds) {
    EducatorProfile e;
    e.id = id;
    for (const QString& classId : classIds)
        e.assignedClasses.append(sectionClass(classId));
    return e;
}

const QList<ChildProfile> schoolChildren{
    placedChild(u"own"_s, u"p1"_s, {u"g1"_s}, u"A"_s), placedChild(u"noClass"_s, u"p2"_s, {}, std::nullopt),
    placedChild(u"guarded"_s, u"p3"_s, {u"p1"_s}, u"B"_s), placedChild(u"elsewhere"_s, u"p4"_s, {}, u"Z"_s)};
const QList<SchoolClass> schoolClasses{sectionClass(u"A"_s), sectionClass(u"B"_s), sectionClass(u"C"_s)};
const QList<EducatorProfile> schoolEducators{educator(u"e1"_s, {u"B"_s, u"A"_s}), educator(u"e1"_s, {u"C"_s}),
                                             educator(u"e2"_s, {})};

QList<SchoolClass> classesNamed(const QStringList& ids) {
    QList<SchoolClass> picked;
    for (const QString& id : ids)
        picked.append(sectionClass(id));
    return picked;
}

} // namespace

class RoleVisibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("user");        // the rules that take a user
        QTest::addColumn<QStringList>("classes"); // the classes given to childrenInClasses
        QTest::addColumn<QStringList>("visible");

        // Parents and delegates: the children they head or guard.
        QTest::newRow("parent heads one, guards another")
            << u"childrenOfGuardian"_s << u"p1"_s << QStringList() << QStringList{u"own"_s, u"guarded"_s};
        QTest::newRow("guardian only")
            << u"childrenOfGuardian"_s << u"g1"_s << QStringList() << QStringList{u"own"_s};
        QTest::newRow("child without class still shown to its parent")
            << u"childrenOfGuardian"_s << u"p2"_s << QStringList() << QStringList{u"noClass"_s};
        QTest::newRow("stranger sees no child")
            << u"childrenOfGuardian"_s << u"x9"_s << QStringList() << QStringList();
        QTest::newRow("empty user id matches nobody")
            << u"childrenOfGuardian"_s << QString() << QStringList() << QStringList();

        // Educators: the children of their classes; a child without a class never.
        QTest::newRow("one class") << u"childrenInClasses"_s << QString() << QStringList{u"A"_s}
                                   << QStringList{u"own"_s};
        QTest::newRow("every class, in the children's order")
            << u"childrenInClasses"_s << QString() << QStringList{u"C"_s, u"B"_s, u"A"_s}
            << QStringList{u"own"_s, u"guarded"_s};
        QTest::newRow("no class") << u"childrenInClasses"_s << QString() << QStringList() << QStringList();
        QTest::newRow("a class nobody is in")
            << u"childrenInClasses"_s << QString() << QStringList{u"C"_s} << QStringList();

        // Parents: the classes of their children, in the class list's order, once each.
        QTest::newRow("classes of headed and guarded children")
            << u"classesOfGuardian"_s << u"p1"_s << QStringList() << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("guardian's class")
            << u"classesOfGuardian"_s << u"g1"_s << QStringList() << QStringList{u"A"_s};
        QTest::newRow("child without class gives none")
            << u"classesOfGuardian"_s << u"p2"_s << QStringList() << QStringList();
        QTest::newRow("class missing from the list gives none")
            << u"classesOfGuardian"_s << u"p4"_s << QStringList() << QStringList();

        // Educators: the first entry with the user's id, in its assigned order.
        QTest::newRow("educator's classes, first entry only")
            << u"classesOfEducator"_s << u"e1"_s << QStringList() << QStringList{u"B"_s, u"A"_s};
        QTest::newRow("educator without classes")
            << u"classesOfEducator"_s << u"e2"_s << QStringList() << QStringList();
        QTest::newRow("not an educator")
            << u"classesOfEducator"_s << u"p1"_s << QStringList() << QStringList();
    }
    void rules() {
        QFETCH(QString, rule);
        QFETCH(QString, user);
        QFETCH(QStringList, classes);
        QFETCH(QStringList, visible);
        QStringList shown;
        if (rule == u"childrenOfGuardian"_s)
            shown = idsOf(visibility::childrenOfGuardian(schoolChildren, user));
        else if (rule == u"childrenInClasses"_s)
            shown = idsOf(visibility::childrenInClasses(schoolChildren, classesNamed(classes)));
        else if (rule == u"classesOfGuardian"_s)
            shown = idsOf(visibility::classesOfGuardian(schoolClasses, schoolChildren, user));
        else if (rule == u"classesOfEducator"_s)
            shown = idsOf(visibility::classesOfEducator(schoolEducators, user));
        else
            QFAIL("unknown rule");
        QCOMPARE(shown, visible);
    }
};

PIMBROOK_TEST_CLASS(RoleVisibilityTest)
#include "test_role_visibility.moc"
