// The family chats of the educator's hub: the search on the children's names and the groups by class.

#include "services/rules/family_chat_groups.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a child with only the fields the grouping and search read: id, names and an optional
// class id.
ChildProfile chatChild(const QString& id, const QString& first, const QString& last,
                       std::optional<QString> classId) {
    ChildProfile c;
    c.id = id;
    c.childInfo.firstName = first;
    c.childInfo.lastName = last;
    c.assignedClassId = std::move(classId);
    return c;
}

SchoolClass namedClass(const QString& id, const QString& name) {
    SchoolClass c;
    c.id = id;
    c.name = name;
    return c;
}

// "HEADING: id id".
QStringList describeGroups(const QList<familyChats::FamilyGroup>& groups) {
    QStringList lines;
    for (const auto& group : groups) {
        QStringList ids;
        for (const auto& c : group.children)
            ids.append(c.id);
        lines.append(group.heading + u": "_s + ids.join(u' '));
    }
    return lines;
}

} // namespace

class FamilyChatGroupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Children group by their class id, and the groups come in the order of each group's first
    // child in the list. The heading takes the class name in upper case, or SENZA SEZIONE when the
    // id matches no loaded class.
    void groupsFollowTheChildrenList_data() {
        QTest::addColumn<bool>("classesLoaded");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("groups");
        // bruno has no class and elena's class gone is not in the list, so both get SENZA SEZIONE.
        // They still form two groups because their class ids differ.
        QTest::newRow("everyone, groups in order of their first child")
            << true << QString()
            << QStringList{u"FAMIGLIE DELLA SEZIONE GIRASOLI: anna dario"_s,
                           u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: bruno"_s,
                           u"FAMIGLIE DELLA SEZIONE TULIPANI: carla"_s,
                           u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: elena"_s};
        // The search ignores case, so rossi finds both Rossi and ROSSI, and a group none of whose
        // children match drops out.
        QTest::newRow("last name, stored in mixed case")
            << true << u"rossi"_s
            << QStringList{u"FAMIGLIE DELLA SEZIONE GIRASOLI: anna"_s,
                           u"FAMIGLIE DELLA SEZIONE TULIPANI: carla"_s};
        QTest::newRow("part of a first name")
            << true << u"ari"_s << QStringList{u"FAMIGLIE DELLA SEZIONE GIRASOLI: dario"_s};
        // The search text is not trimmed, and with a leading blank it matches no child's name
        // here.
        QTest::newRow("a leading blank matches no name") << true << u" rossi"_s << QStringList{};
        QTest::newRow("a blank inside a stored name")
            << true << u"de "_s << QStringList{u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: elena"_s};
        // Without classes every heading reads SENZA SEZIONE, but the groups still split by class
        // id, so anna and dario stay together.
        QTest::newRow("classes not loaded yet: groups kept, every heading without a class")
            << false << QString()
            << QStringList{u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: anna dario"_s,
                           u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: bruno"_s,
                           u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: carla"_s,
                           u"FAMIGLIE DELLA SEZIONE SENZA SEZIONE: elena"_s};
    }
    void groupsFollowTheChildrenList() {
        QFETCH(bool, classesLoaded);
        QFETCH(QString, search);
        QFETCH(QStringList, groups);
        const QList<ChildProfile> children{
            chatChild(u"anna"_s, u"Anna"_s, u"Rossi"_s, u"a"_s),
            chatChild(u"bruno"_s, u"Bruno"_s, u"Bianchi"_s, std::nullopt),
            chatChild(u"carla"_s, u"Carla"_s, u"ROSSI"_s, u"b"_s),
            chatChild(u"dario"_s, u"Dario"_s, u"Verdi"_s, u"a"_s),
            chatChild(u"elena"_s, u"Elena"_s, u"De Luca"_s, u"gone"_s),
        };
        const QList<SchoolClass> classes{namedClass(u"a"_s, u"Girasoli"_s),
                                         namedClass(u"b"_s, u"tulipani"_s)};
        // When classesLoaded is false the grouping gets an empty class list.
        QCOMPARE(describeGroups(familyChats::familyGroups(
                     children, classesLoaded ? classes : QList<SchoolClass>{}, search)),
                 groups);
    }

    void familyTitles() {
        const auto rossi = chatChild(u"anna"_s, u"Anna"_s, u"Rossi"_s, u"a"_s);
        // The card title puts the first name in brackets after the last name; the room title keeps
        // only the shortened Fam. and the last name.
        QCOMPARE(familyChats::familyCardTitle(rossi), u"Famiglia Rossi (Anna)"_s);
        QCOMPARE(familyChats::familyRoomTitle(rossi), u"Fam. Rossi"_s);
    }
};

PIMBROOK_TEST_CLASS(FamilyChatGroupsTest)
#include "test_family_chat_groups.moc"
