// A parent's own families: which children they see and how they group, whose tiles each family shows,
// the lines and icons of those tiles, and the guardian lists the page writes.

#include "rule_records.h"
#include "services/rules/family_management.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using servicestest::many;
using namespace familyManagement;

namespace {

// "id:parent:g1,g2"
ChildProfile familyChild(const QString& spec) {
    const QStringList parts = spec.split(u':');
    ChildProfile c;
    c.id = parts.at(0);
    c.parentId = parts.at(1);
    // value(2) is empty when the third field is missing, and SkipEmptyParts turns that into an
    // empty guardian list rather than a list holding one empty id.
    c.guardianIds = parts.value(2).split(u',', Qt::SkipEmptyParts);
    return c;
}

// "id:P|D|E", "id:P-" for one not approved yet
AppUser familyAccount(const QString& spec) {
    // Only the first letter of the role field matters: D is a delegate, E an educator and anything
    // else a parent. A trailing - marks the account as not approved.
    const QStringList parts = spec.split(u':');
    AppUser a;
    a.id = parts.at(0);
    const QString role = parts.value(1);
    a.role = role.startsWith(u'D')   ? UserRole::delegate
             : role.startsWith(u'E') ? UserRole::educator
                                     : UserRole::parent;
    a.isApproved = !role.endsWith(u'-');
    return a;
}

// "parent[c1,c2](p1,p2)(d1)" per family
QStringList describeFamilies(const QList<FamilyGroup>& families) {
    QStringList out;
    for (const FamilyGroup& family : families) {
        QStringList children, parents, delegates;
        for (const ChildProfile& c : family.children)
            children.append(c.id);
        for (const AppUser& p : family.parents)
            parents.append(p.id);
        for (const AppUser& d : family.delegates)
            delegates.append(d.id);
        out.append(u"%1[%2](%3)(%4)"_s.arg(family.parentId, children.join(u','), parents.join(u','),
                                           delegates.join(u',')));
    }
    return out;
}

} // namespace

class FamilyManagementRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // familiesOf gathers the children the user heads or guards into families keyed by each child's
    // parent id, in first-seen order. Each family's parents and delegates come from the guardian
    // ids of its first child, listed in the accounts' order. Ids with no account and staff
    // accounts are left out.
    void families_data() {
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("expected");

        // m and x are approved parents, f is a parent awaiting approval, d a delegate awaiting
        // approval, n an approved delegate and e an educator.
        const QStringList accounts{u"m:P"_s, u"f:P-"_s, u"d:D-"_s, u"e:E"_s, u"x:P"_s, u"n:D"_s};
        QTest::newRow("no child of mine") << QStringList{u"k1:x:x"_s} << accounts << u"m"_s << QStringList{};
        // Guardians d,m,f come out as parents m,f and delegate d, in the accounts list's order. f
        // and d appear although neither is approved yet.
        QTest::newRow("head, guardians from the accounts list in its order")
            << QStringList{u"k1:m:d,m,f"_s} << accounts << u"m"_s << QStringList{u"m[k1](m,f)(d)"_s};
        QTest::newRow("a second parent sees the family under the head's id")
            << QStringList{u"k1:m:m,f"_s, u"k2:x:x"_s} << accounts << u"f"_s
            << QStringList{u"m[k1](m,f)()"_s};
        // k1 is headed by m but only f guards it. It still counts as m's family, and the tiles
        // follow the guardian ids, so m itself is not shown.
        QTest::newRow("a child headed but not guarded is still mine")
            << QStringList{u"k1:m:f"_s} << accounts << u"m"_s << QStringList{u"m[k1](f)()"_s};
        // k1 and k3 share head x and k2 is headed by m, giving two families. x's family shows m
        // and x from k1 only, so k3's delegate n is not listed.
        QTest::newRow("two parent ids: two families in first-seen order")
            << QStringList{u"k1:x:x,m"_s, u"k2:m:m"_s, u"k3:x:x,m,n"_s} << accounts << u"m"_s
            << QStringList{u"x[k1,k3](m,x)()"_s, u"m[k2](m)()"_s};
        QTest::newRow("guardians of the first child only")
            << QStringList{u"k1:m:m"_s, u"k2:m:m,f,d"_s} << accounts << u"m"_s
            << QStringList{u"m[k1,k2](m)()"_s};
        QTest::newRow("ids without an account and staff left out")
            << QStringList{u"k1:m:m,gone,e"_s} << accounts << u"m"_s << QStringList{u"m[k1](m)()"_s};
    }
    void families() {
        QFETCH(QStringList, children);
        QFETCH(QStringList, accounts);
        QFETCH(QString, user);
        QFETCH(QStringList, expected);
        QCOMPARE(
            describeFamilies(familiesOf(many(children, &familyChild), many(accounts, &familyAccount), user)),
            expected);
    }

    // Pending parents count: a family waiting for its second parent's approval may not ask for a third.
    void secondParent_data() {
        QTest::addColumn<QStringList>("guardians");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("head only") << QStringList{u"m"_s} << true;
        QTest::newRow("head and a delegate") << QStringList{u"m"_s, u"d"_s, u"n"_s} << true;
        QTest::newRow("head and a pending parent") << QStringList{u"m"_s, u"f"_s} << false;
        // With only delegate d as guardian the family shows no parent, and that still allows
        // asking for a second one.
        QTest::newRow("no parent shown") << QStringList{u"d"_s} << true;
    }
    void secondParent() {
        QFETCH(QStringList, guardians);
        QFETCH(bool, allowed);
        const QList<FamilyGroup> families =
            familiesOf({familyChild(u"k1:m:"_s + guardians.join(u','))},
                       many({u"m:P"_s, u"f:P-"_s, u"d:D-"_s, u"n:D"_s}, &familyAccount), u"m"_s);
        // The child headed by m always yields one family here. value(0) would give a default
        // family if none came back.
        QCOMPARE(canAddSecondParent(families.value(0)), allowed);
    }

    // parentRelation shows a non-empty relation as it is, otherwise Madre for gender F and Padre
    // for any other gender or none. delegateRelation falls back to Delegato.
    void lines_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("relation");
        QTest::addColumn<QVariant>("gender");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant leaves the optional field unset. An empty string, by contrast, does
        // get set, yet still counts as no relation.
        const QVariant none;
        QTest::newRow("parent with a relation")
            << u"P"_s << QVariant(u"Papà"_s) << QVariant(u"F"_s) << u"Papà"_s;
        QTest::newRow("mother by gender") << u"P"_s << none << QVariant(u"F"_s) << u"Madre"_s;
        QTest::newRow("father by gender") << u"P"_s << none << QVariant(u"M"_s) << u"Padre"_s;
        QTest::newRow("father without gender") << u"P"_s << none << none << u"Padre"_s;
        QTest::newRow("empty relation counts as none")
            << u"P"_s << QVariant(QString()) << QVariant(u"F"_s) << u"Madre"_s;
        QTest::newRow("delegate with a relation") << u"D"_s << QVariant(u"Nonna"_s) << none << u"Nonna"_s;
        QTest::newRow("delegate without") << u"D"_s << none << none << u"Delegato"_s;
    }
    void lines() {
        QFETCH(QString, role);
        QFETCH(QVariant, relation);
        QFETCH(QVariant, gender);
        QFETCH(QString, expected);
        AppUser a = familyAccount(u"a:"_s + role);
        if (relation.isValid()) a.relation = relation.toString();
        if (gender.isValid()) a.gender = gender.toString();
        QCOMPARE(role == u"P"_s ? parentRelation(a) : delegateRelation(a), expected);
    }

    // delegateIcon compares the whole relation text with its known words, ignoring case. Any other
    // text, and no relation at all, gives pin.
    void delegateIcons_data() {
        QTest::addColumn<QVariant>("relation");
        QTest::addColumn<DelegateIcon>("icon");
        QTest::newRow("Nonno/a") << QVariant(u"Nonno/a"_s) << DelegateIcon::elderly;
        QTest::newRow("Nonna") << QVariant(u"Nonna"_s) << DelegateIcon::elderly;
        QTest::newRow("NONNO") << QVariant(u"NONNO"_s) << DelegateIcon::elderly;
        QTest::newRow("Zia") << QVariant(u"Zia"_s) << DelegateIcon::face;
        QTest::newRow("Zio/a") << QVariant(u"Zio/a"_s) << DelegateIcon::face;
        QTest::newRow("Amico/a") << QVariant(u"Amico/a"_s) << DelegateIcon::friends;
        QTest::newRow("Amica") << QVariant(u"Amica"_s) << DelegateIcon::friends;
        QTest::newRow("Babysitter") << QVariant(u"Babysitter"_s) << DelegateIcon::childCare;
        // Nonna followed by another word no longer equals a known relation, so it falls back to
        // pin.
        QTest::newRow("whole words only") << QVariant(u"Nonna Pia"_s) << DelegateIcon::pin;
        QTest::newRow("Altro") << QVariant(u"Altro"_s) << DelegateIcon::pin;
        QTest::newRow("none") << QVariant() << DelegateIcon::pin;
    }
    void delegateIcons() {
        QFETCH(QVariant, relation);
        QFETCH(DelegateIcon, icon);
        const std::optional<QString> given =
            relation.isValid() ? std::optional<QString>(relation.toString()) : std::nullopt;
        QCOMPARE(delegateIcon(given), icon);
    }

    // withGuardian appends the id only when it is absent, and otherwise leaves the list as it is,
    // duplicates included. withoutGuardian drops every copy of the id.
    void guardianLists_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("new id at the end")
            << QStringList{u"m"_s, u"f"_s} << QStringList{u"m"_s, u"f"_s, u"x"_s}
            << QStringList{u"m"_s, u"f"_s};
        QTest::newRow("already listed")
            << QStringList{u"x"_s, u"m"_s} << QStringList{u"x"_s, u"m"_s} << QStringList{u"m"_s};
        QTest::newRow("listed twice") << QStringList{u"x"_s, u"m"_s, u"x"_s}
                                      << QStringList{u"x"_s, u"m"_s, u"x"_s} << QStringList{u"m"_s};
        // On an empty list, adding gives just the id and removing gives an empty list.
        QTest::newRow("empty") << QStringList{} << QStringList{u"x"_s} << QStringList{};
    }
    void guardianLists() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        QCOMPARE(withGuardian(before, u"x"_s), added);
        QCOMPARE(withoutGuardian(before, u"x"_s), removed);
    }
};

PIMBROOK_TEST_CLASS(FamilyManagementRulesTest)
#include "test_family_management.moc"
