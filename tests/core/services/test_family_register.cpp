// The families derived from the children: grouping, members, head, the accounts linked to nobody, the
// duplicates, the search and which accounts a family deletion may remove.

#include "rule_records.h"
#include "services/rules/family_register.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using servicestest::many;

namespace {

// "id:parent:g1,g2" or "id:parent:g1:First Last:yyyy-MM-dd" (no third field: the parent is the only
// guardian, as a row without guardians reads).
ChildProfile registeredChild(const QString& spec) {
    const QStringList parts = spec.split(u':');
    ChildProfile c;
    c.id = parts.at(0);
    c.parentId = parts.at(1);
    // A missing third field makes the parent the only guardian. An empty one, as in 'c1::', gives
    // an empty list next to an empty parent id.
    c.guardianIds = parts.size() > 2 ? parts.at(2).split(u',', Qt::SkipEmptyParts) : QStringList{c.parentId};
    // "First/Last" keeps spaces around the names.
    const QChar cut = parts.value(3).contains(u'/') ? u'/' : u' ';
    // Without a name field the child is named after its id: c1 gets first name c1 and last name
    // Lc1.
    const QStringList name = parts.size() > 3 ? parts.at(3).split(cut) : QStringList{c.id, u"L"_s + c.id};
    c.childInfo.firstName = name.value(0);
    c.childInfo.lastName = name.value(1);
    // Without a date field every child gets the same birth date, 5 March 2021.
    c.childInfo.dateOfBirth =
        QDateTime(parts.size() > 4 ? QDate::fromString(parts.at(4), Qt::ISODate) : QDate(2021, 3, 5), {});
    return c;
}

// "id:P|D:First Last"
AppUser registeredAccount(const QString& spec) {
    const QStringList parts = spec.split(u':');
    AppUser a;
    a.id = parts.at(0);
    a.role = parts.at(1) == u"D"_s   ? UserRole::delegate
             : parts.at(1) == u"E"_s ? UserRole::educator
                                     : UserRole::parent;
    // The default name is the id followed by S and the id. The name splits at single spaces, so
    // only its first two words are kept.
    const QStringList name = parts.value(2, a.id + u" S"_s + a.id).split(u' ');
    a.firstName = name.value(0);
    a.lastName = name.value(1);
    return a;
}

QString joinedIds(const QList<AppUser>& accounts) {
    QStringList out;
    for (const AppUser& a : accounts)
        out.append(a.id);
    return out.join(u',');
}

QString joinedIds(const QList<ChildProfile>& children) {
    QStringList out;
    for (const ChildProfile& c : children)
        out.append(c.id);
    return out.join(u',');
}

// One family as "children|parents|delegates|head".
QString describeFamily(const familyRegister::Family& f) {
    // A family without a head shows - in the last field.
    return joinedIds(f.children) + u'|' + joinedIds(f.parents) + u'|' + joinedIds(f.delegates) + u'|' +
           f.headId.value_or(u"-"_s);
}

} // namespace

class FamilyRegisterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // familiesOf orders families by their first child and keeps each family's children in list
    // order. Parents and delegates are the guardians' accounts, in the accounts list's order. The
    // head is the child's parent id only when it names a parent account. unlinkedAccounts lists
    // the accounts that sit in no family, staff aside.
    void families_data() {
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("unlinked");

        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList() << QString();
        // c1 and c3 share p1 and come first because c1 does. x guards no child, so it is the only
        // unlinked account.
        QTest::newRow("order of the first child, children keep list order")
            << QStringList{u"c1:p1"_s, u"c2:p2"_s, u"c3:p1"_s} << QStringList{u"p2:P"_s, u"p1:P"_s, u"x:P"_s}
            << QStringList{u"c1,c3|p1||p1"_s, u"c2|p2||p2"_s} << u"x"_s;
        // p2 is listed before p1 because the accounts list has it first, and only p1, the parent
        // id, is the head.
        QTest::newRow("guardians join, second parent is no head")
            << QStringList{u"c1:p1:p1,p2,d1"_s} << QStringList{u"d1:D"_s, u"p2:P"_s, u"p1:P"_s}
            << QStringList{u"c1|p2,p1|d1|p1"_s} << QString();
        // d1 is a delegate account, so it joins as a delegate and the family has no head.
        QTest::newRow("a delegate named as parent heads nothing")
            << QStringList{u"c1:d1"_s} << QStringList{u"d1:D"_s} << QStringList{u"c1||d1|-"_s} << QString();
        // A child whose head is gone but who has guardians is theirs: never grouped with other families.
        QTest::newRow("children no adult is linked to form one family")
            << QStringList{u"c1::"_s, u"c2:p1"_s, u"c3::g1"_s, u"c4::"_s, u"c5::p1"_s}
            << QStringList{u"p1:P"_s, u"g1:P"_s}
            << QStringList{u"c1,c4|||-"_s, u"c2,c5|p1||p1"_s, u"c3|g1||-"_s} << QString();
        // The ids gone and ghost match no account, so the family keeps its child with no members
        // and no head. p1 is linked to nobody, so it is unlinked.
        QTest::newRow("deleted parent: family stays, ids of nobody add nothing")
            << QStringList{u"c1:gone:gone,ghost"_s} << QStringList{u"p1:P"_s} << QStringList{u"c1|||-"_s}
            << u"p1"_s;
        // p1 heads c1's family and also guards c2, so it appears in both. The educator e1 is in no
        // family, yet it is not reported as unlinked.
        QTest::newRow("one account in two families; staff never unlinked")
            << QStringList{u"c1:p1"_s, u"c2:p2:p2,p1"_s} << QStringList{u"p1:P"_s, u"p2:P"_s, u"e1:E"_s}
            << QStringList{u"c1|p1||p1"_s, u"c2|p1,p2||p2"_s} << QString();
    }
    void families() {
        QFETCH(QStringList, children);
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, families);
        QFETCH(QString, unlinked);
        const auto kids = many(children, &registeredChild);
        const auto people = many(accounts, &registeredAccount);
        QStringList found;
        for (const auto& family : familyRegister::familiesOf(kids, people))
            found.append(describeFamily(family));
        QCOMPARE(found, families);
        // unlinkedAccounts takes the accounts first and the children second, the reverse of
        // familiesOf.
        QCOMPARE(joinedIds(familyRegister::unlinkedAccounts(people, kids)), unlinked);
    }

    void duplicates_data() {
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("duplicateChildren");
        QTest::addColumn<QString>("duplicateAccounts");

        // Children match when their trimmed, case-insensitive first and last names and their birth
        // dates agree. The '/' cut gives c2 the untrimmed names ' zoe ' and ' VERDI '. Matches are
        // sorted by last then first name, ignoring case but not blanks, so ' VERDI ' comes before
        // Bianchi and c3 keeps its place before c4. Accounts match on names alone, across the
        // parent and delegate roles.
        QTest::newRow("case and spaces aside, same day; sorted by last then first name, untrimmed")
            << QStringList{u"c1:p:p:Zoe Verdi:2021-03-05"_s, u"c2:p:p: zoe / VERDI :2021-03-05"_s,
                           u"c3:p:p:Ada Bianchi:2020-01-01"_s, u"c4:p:p:ada bianchi:2020-01-01"_s}
            << QStringList{u"a1:P:Mario Rossi"_s, u"a2:D:mario rossi"_s, u"a3:P:Anna Rossi"_s}
            << u"c2,c3,c4,c1"_s << u"a1,a2"_s;
        // Dates a day apart keep the two Zoe Verdi apart, and an educator sharing a parent's name
        // is not counted, so both lists are empty.
        QTest::newRow("born a day apart; staff namesake")
            << QStringList{u"c1:p:p:Zoe Verdi:2021-03-05"_s, u"c2:p:p:Zoe Verdi:2021-03-06"_s}
            << QStringList{u"a1:P:Mario Rossi"_s, u"a2:E:Mario Rossi"_s} << QString() << QString();
    }
    void duplicates() {
        QFETCH(QStringList, children);
        QFETCH(QStringList, accounts);
        QFETCH(QString, duplicateChildren);
        QFETCH(QString, duplicateAccounts);
        QCOMPARE(joinedIds(familyRegister::duplicateChildren(many(children, &registeredChild))),
                 duplicateChildren);
        QCOMPARE(joinedIds(familyRegister::duplicateAccounts(many(accounts, &registeredAccount))),
                 duplicateAccounts);
    }

    // searchTerm trims the typed text, and familyMatches looks for it, ignoring case, in the
    // family's names one name at a time, as a child's last name and a delegate's first name show.
    // A blank term matches every family.
    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("everything on empty") << u"   "_s << true;
        QTest::newRow("part of a child's last name, spaces and case aside") << u"  BIAN "_s << true;
        QTest::newRow("a delegate's first name") << u"gius"_s << true;
        // anna bianchi spans a first and a last name, and no single name holds it.
        QTest::newRow("first and last name together find nobody") << u"anna bianchi"_s << false;
        QTest::newRow("someone else") << u"verdi"_s << false;
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        const auto family = familyRegister::familyOf(
            {registeredChild(u"c1:p1:p1,d1:Anna Bianchi"_s)},
            {registeredAccount(u"p1:P:Mario Rossi"_s), registeredAccount(u"d1:D:Giusi Neri"_s)});
        QCOMPARE(familyRegister::familyMatches(family, familyRegister::searchTerm(typed)), matches);
    }

    // The title takes the head's last name when the family has a head account, otherwise a child's
    // last name. The children line switches from Bambino to Bambini when there is more than one
    // child.
    void texts() {
        auto family = familyRegister::familyOf({registeredChild(u"c1:gone:gone:Anna Bianchi"_s)}, {});
        QCOMPARE(familyRegister::familyTitle(family), u"Famiglia Bianchi"_s);
        QCOMPARE(familyRegister::childrenLine(family), u"Bambino: Anna"_s);
        family = familyRegister::familyOf(
            {registeredChild(u"c1:p1:p1:Anna Bianchi"_s), registeredChild(u"c2:p1:p1:Luca Bianchi"_s)},
            {registeredAccount(u"p1:P:Mario Rossi"_s)});
        QCOMPARE(familyRegister::familyTitle(family), u"Famiglia Rossi"_s);
        QCOMPARE(familyRegister::childrenLine(family), u"Bambini: Anna, Luca"_s);

        ChildInfo info = registeredChild(u"c:p:p:A B:2021-03-05"_s).childInfo;
        // The date is written as day/month/year without leading zeros, and Nato turns into Nata
        // only for gender F.
        QCOMPARE(familyRegister::birthLine(info), u"Nato il 5/3/2021"_s);
        info.gender = u"F"_s;
        QCOMPARE(familyRegister::birthLine(info), u"Nata il 5/3/2021"_s);
    }

    // accountIcon first looks for a relation word anywhere in the text, ignoring case, then looks
    // at gender, then at the delegate role, and otherwise falls back to other.
    void icons_data() {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<bool>("delegate");
        QTest::addColumn<int>("icon");
        using I = familyRegister::AccountIcon;
        // Mamma wins over gender M because the relation is read before gender.
        QTest::newRow("Mamma beats gender") << u"Mamma"_s << u"M"_s << false << int(I::mother);
        QTest::newRow("papà") << u"papà"_s << u""_s << false << int(I::father);
        // Both nonna and zia appear in 'nonna e zia', and grandparent wins, so nonna is checked
        // before zia.
        QTest::newRow("nonna before zia") << u"nonna e zia"_s << u""_s << false << int(I::grandparent);
        QTest::newRow("zio") << u"Zio"_s << u""_s << true << int(I::uncle);
        QTest::newRow("amica") << u"amica di famiglia"_s << u""_s << true << int(I::friendOf);
        QTest::newRow("babysitter") << u"Babysitter"_s << u""_s << true << int(I::babysitter);
        // A delegate with gender F gets female, since gender comes before the role.
        QTest::newRow("gender before role") << u""_s << u"F"_s << true << int(I::female);
        QTest::newRow("male") << u""_s << u"M"_s << false << int(I::male);
        QTest::newRow("delegate") << u"vicina"_s << u""_s << true << int(I::delegate);
        QTest::newRow("otherwise") << u""_s << u""_s << false << int(I::other);
    }
    void icons() {
        QFETCH(QString, relation);
        QFETCH(QString, gender);
        QFETCH(bool, delegate);
        QFETCH(int, icon);
        AppUser a = registeredAccount(delegate ? u"a:D"_s : u"a:P"_s);
        // An empty string in the data leaves the optional field unset rather than setting it to
        // empty.
        if (!relation.isEmpty()) a.relation = relation;
        if (!gender.isEmpty()) a.gender = gender;
        QCOMPARE(int(familyRegister::accountIcon(a)), icon);
    }
};

PIMBROOK_TEST_CLASS(FamilyRegisterTest)
#include "test_family_register.moc"
