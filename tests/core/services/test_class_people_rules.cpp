// The rules behind the administrator's class page, children register and child editor: the pupils' order
// and names, the register's search, grouping and texts, and the record the editor writes.

#include "optional_text_metatype.h"
#include "services/rules/child_edit.h"
#include "services/rules/children_register.h"
#include "services/rules/class_pupils.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// This lets a column hold an optional date, which editedChild uses for the picked birth date.
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

// Builds a child from id, names and an optional class. The class is left empty unless given.
ChildProfile classChild(const QString& id, const QString& first, const QString& last,
                        std::optional<QString> classId = std::nullopt) {
    ChildProfile c;
    c.id = id;
    c.childInfo.firstName = first;
    c.childInfo.lastName = last;
    c.assignedClassId = std::move(classId);
    return c;
}

// Collects the ids in list order, so order checks can compare them as plain string lists.
QStringList idsOf(const QList<ChildProfile>& children) {
    QStringList ids;
    for (const ChildProfile& c : children)
        ids.append(c.id);
    return ids;
}

} // namespace

class ClassPeopleRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Last name first, then first name, letter case aside; plain character order (no locale collation).
    void pupilsOrder() {
        // Sorting by last name ignores case, so "rossi", "ROSSI" and "Rossi" tie on last name and
        // are ordered by first name: Anna, Luca, marco. "Ölmez" sorts last because Ö comes after
        // every plain letter in character order. Bianchi and De Luca come first.
        QList<ChildProfile> pupils{
            classChild(u"a"_s, u"marco"_s, u"Rossi"_s), classChild(u"b"_s, u"Anna"_s, u"rossi"_s),
            classChild(u"c"_s, u"Zoe"_s, u"Bianchi"_s), classChild(u"d"_s, u"Luca"_s, u"ROSSI"_s),
            classChild(u"e"_s, u"Ugo"_s, u"Ölmez"_s),   classChild(u"f"_s, u"Ada"_s, u"De Luca"_s)};
        // A stable sort keeps the input order for any pair pupilLess treats as equal.
        std::stable_sort(pupils.begin(), pupils.end(), &pupils::pupilLess);
        QCOMPARE(idsOf(pupils), (QStringList{u"c"_s, u"f"_s, u"b"_s, u"d"_s, u"a"_s, u"e"_s}));
    }

    // The name is the last name, a space, then the first name as typed with its case kept, so an
    // empty first name leaves a trailing space. The initial is the first name's first letter
    // upper-cased, "è" giving "È", or "?" when there is no first name.
    void pupilNameAndInitial_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("plain") << u"anna"_s << u"Rossi"_s << u"Rossi anna"_s << u"A"_s;
        QTest::newRow("accented") << u"èlia"_s << u"Neri"_s << u"Neri èlia"_s << u"È"_s;
        QTest::newRow("no first name") << QString() << u"Neri"_s << u"Neri "_s << u"?"_s;
    }
    void pupilNameAndInitial() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, name);
        QFETCH(QString, initial);
        const ChildProfile c = classChild(u"x"_s, first, last);
        QCOMPARE(pupils::pupilName(c.childInfo), name);
        QCOMPARE(pupils::pupilInitial(c.childInfo), initial);
    }

    // Children without a class and of other classes, in the given order; the class's own pupils are not.
    void addCandidates() {
        // Children a and d are already in farfalle and are excluded. b, with no class, and c, from
        // bruchi, remain.
        const QList<ChildProfile> children{classChild(u"a"_s, u"A"_s, u"Z"_s, u"farfalle"_s),
                                           classChild(u"b"_s, u"B"_s, u"Y"_s),
                                           classChild(u"c"_s, u"C"_s, u"X"_s, u"bruchi"_s),
                                           classChild(u"d"_s, u"D"_s, u"W"_s, u"farfalle"_s)};
        QCOMPARE(idsOf(pupils::addCandidates(children, u"farfalle"_s)), (QStringList{u"b"_s, u"c"_s}));
    }

    void noPupilsText() {
        // An empty search gives the empty-class text. Otherwise the search appears inside quotes
        // exactly as typed, spaces included.
        QCOMPARE(pupils::noPupilsText(QString()), u"Nessun alunno presente in questa classe."_s);
        QCOMPARE(pupils::noPupilsText(u"Zeta "_s), u"Nessun alunno trovato con \"Zeta \"."_s);
    }

    // The term is trimmed and lower-cased. It is searched for within the first name and within the
    // last name separately, so "bianc" finds c by first name and d by last name. "anna rossi"
    // finds nobody because it spans both names. Accents are ignored, so "nicolo" finds Nicolò.
    // withoutClass counts only matches with no class, and d's empty class id counts as none:
    // nothing typed gives b, c and d, which is 3.
    void registerSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("withoutClass");
        QTest::newRow("nothing typed") << QString() << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 3;
        QTest::newRow("spaces and capitals") << u"  ROSSI "_s << QStringList{u"a"_s, u"b"_s} << 1;
        QTest::newRow("first name of one, last name of another")
            << u"bianc"_s << QStringList{u"c"_s, u"d"_s} << 2;
        QTest::newRow("across first and last name") << u"anna rossi"_s << QStringList{} << 0;
        QTest::newRow("accent aside") << u"nicolo"_s << QStringList{u"b"_s} << 1;
        QTest::newRow("no match") << u"zeta"_s << QStringList{} << 0;
    }
    void registerSearch() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QFETCH(int, withoutClass);
        const QList<ChildProfile> children{classChild(u"a"_s, u"Anna"_s, u"Rossi"_s, u"farfalle"_s),
                                           classChild(u"b"_s, u"Nicolò"_s, u"Rossi"_s),
                                           classChild(u"c"_s, u"Bianca"_s, u"Verdi"_s),
                                           classChild(u"d"_s, u"Ugo"_s, u"Bianchi"_s, u""_s)};
        // The term is built once from what was typed and is then used both for matching and for
        // the count, so both see the same normalised text.
        const QString term = childrenRegister::searchTerm(typed);
        QStringList matched;
        for (const ChildProfile& c : children)
            if (childrenRegister::matches(c.childInfo, term)) matched.append(c.id);
        QCOMPARE(matched, found);
        QCOMPARE(childrenRegister::withoutClassCount(children, term), withoutClass);
    }

    // Without a class first (an empty class id counts as none), each part in the given order; a class id
    // that names no class still counts as a class.
    void registerOrder() {
        // b and d, whose empty id counts as none, come first in list order. Then a and c follow, c
        // still counting as having a class even though "gone" names none of the loaded classes.
        const QList<ChildProfile> children{
            classChild(u"a"_s, u"A"_s, u"A"_s, u"farfalle"_s), classChild(u"b"_s, u"B"_s, u"B"_s),
            classChild(u"c"_s, u"C"_s, u"C"_s, u"gone"_s), classChild(u"d"_s, u"D"_s, u"D"_s, u""_s)};
        QCOMPARE(idsOf(childrenRegister::registerOrder(children)),
                 (QStringList{u"b"_s, u"d"_s, u"a"_s, u"c"_s}));
    }

    void registerTexts() {
        // One child gives "bambino" and any other count gives "bambini". The no-results text
        // quotes the normalised term, so " Zeta " shows as "zeta".
        QCOMPARE(childrenRegister::withoutClassNotice(1), u"1 bambino senza classe"_s);
        QCOMPARE(childrenRegister::withoutClassNotice(3), u"3 bambini senza classe"_s);
        QCOMPARE(childrenRegister::noResultsText(childrenRegister::searchTerm(u" Zeta "_s)),
                 u"Nessun bambino trovato per \"zeta\""_s);
    }

    // "assegnata" is used only for exactly "F". A missing class name shows as "Nessuna". The
    // message uses the first name only.
    void assignedMessage_data() {
        QTest::addColumn<std::optional<QString>>("gender");
        QTest::addColumn<std::optional<QString>>("className");
        QTest::addColumn<QString>("message");
        QTest::newRow("girl") << std::optional<QString>(u"F"_s) << std::optional<QString>(u"Farfalle"_s)
                              << u"Anna assegnata a Farfalle"_s;
        QTest::newRow("boy") << std::optional<QString>(u"M"_s) << std::optional<QString>(u"Farfalle"_s)
                             << u"Anna assegnato a Farfalle"_s;
        QTest::newRow("lower-case f is not a girl")
            << std::optional<QString>(u"f"_s) << std::optional<QString>(u"Bruchi"_s)
            << u"Anna assegnato a Bruchi"_s;
        QTest::newRow("no gender, no class")
            << std::optional<QString>() << std::optional<QString>() << u"Anna assegnato a Nessuna"_s;
    }
    void assignedMessage() {
        QFETCH(std::optional<QString>, gender);
        QFETCH(std::optional<QString>, className);
        QFETCH(QString, message);
        ChildProfile c = classChild(u"a"_s, u"Anna"_s, u"Rossi"_s);
        c.childInfo.gender = gender;
        QCOMPARE(childrenRegister::assignedMessage(c, className), message);
    }

    void cardLines() {
        SchoolClass farfalle;
        farfalle.id = u"farfalle"_s;
        farfalle.name = u"Farfalle"_s;
        farfalle.color = QColor(0xFF9C27B0);
        const QList<SchoolClass> classes{farfalle};
        using Kind = childrenRegister::ClassPill::Kind;
        // A child with no class gets the warning text, whatever classes are loaded.
        QCOMPARE(childrenRegister::classPill(classChild(u"a"_s, u"A"_s, u"A"_s), classes).text,
                 u"⚠️ Nessuna classe assegnata"_s);
        const auto known =
            childrenRegister::classPill(classChild(u"a"_s, u"A"_s, u"A"_s, u"farfalle"_s), classes);
        QCOMPARE(known.kind, Kind::known);
        QCOMPARE(known.text, u"🏫 Farfalle"_s);
        QCOMPARE(known.colour, farfalle.color);
        // While the classes are not loaded (or the class went), the pill is grey.
        const auto unknown =
            childrenRegister::classPill(classChild(u"a"_s, u"A"_s, u"A"_s, u"farfalle"_s), {});
        QCOMPARE(unknown.kind, Kind::unknown);
        QCOMPARE(unknown.text, u"🏫 Senza Classe"_s);

        // The parent line finds the user whose id equals the child's parentId. When none matches,
        // it falls back to the unknown-parent text.
        AppUser parent;
        parent.id = u"p1"_s;
        parent.firstName = u"Maria"_s;
        parent.lastName = u"Rossi"_s;
        ChildProfile c = classChild(u"a"_s, u"A"_s, u"A"_s);
        c.parentId = u"p1"_s;
        QCOMPARE(childrenRegister::parentLine(c, {parent}), u"👤 Maria Rossi"_s);
        c.parentId = u"p2"_s;
        QCOMPARE(childrenRegister::parentLine(c, {parent}), u"👤 Genitore Sconosciuto"_s);
    }

    void editorNotesField() {
        // Only exactly "Nessuna" turns into an empty field, so the form shows nothing for "no
        // notes". "nessuna" stays as written.
        QCOMPARE(childEdit::notesForField(u"Nessuna"_s), QString());
        QCOMPARE(childEdit::notesForField(u"nessuna"_s), u"nessuna"_s);
        QCOMPARE(childEdit::notesForField(u"Celiachia"_s), u"Celiachia"_s);
    }

    // Notes are trimmed, and blank notes are stored as "Nessuna". An untouched class choice keeps
    // farfalle, while a touched one stores whatever is selected, none included. A picked day
    // becomes its midnight. Without one, the original 10:30 birth time is kept.
    void editedChild_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("touched");
        QTest::addColumn<std::optional<QString>>("chosenClass");
        QTest::addColumn<std::optional<QDate>>("picked");
        QTest::addColumn<QString>("storedNotes");
        QTest::addColumn<std::optional<QString>>("storedClass");
        QTest::addColumn<QDateTime>("storedBirth");
        const QDateTime born(QDate(2021, 3, 5), QTime(10, 30));
        const std::optional<QString> none;
        const std::optional<QString> farfalle(u"farfalle"_s);
        const std::optional<QString> bruchi(u"bruchi"_s);
        QTest::newRow("unchanged") << QString() << false << none << std::optional<QDate>() << u"Nessuna"_s
                                   << farfalle << born;
        QTest::newRow("notes trimmed") << u"  Celiachia "_s << false << none << std::optional<QDate>()
                                       << u"Celiachia"_s << farfalle << born;
        QTest::newRow("blank notes") << u"   "_s << false << none << std::optional<QDate>() << u"Nessuna"_s
                                     << farfalle << born;
        QTest::newRow("current chip tapped off")
            << QString() << true << none << std::optional<QDate>() << u"Nessuna"_s << none << born;
        QTest::newRow("other class chosen")
            << QString() << true << bruchi << std::optional<QDate>() << u"Nessuna"_s << bruchi << born;
        QTest::newRow("day picked") << QString() << false << none << std::optional<QDate>(QDate(2022, 1, 9))
                                    << u"Nessuna"_s << farfalle << QDateTime(QDate(2022, 1, 9), QTime(0, 0));
    }
    void editedChild() {
        QFETCH(QString, notes);
        QFETCH(bool, touched);
        QFETCH(std::optional<QString>, chosenClass);
        QFETCH(std::optional<QDate>, picked);
        QFETCH(QString, storedNotes);
        QFETCH(std::optional<QString>, storedClass);
        QFETCH(QDateTime, storedBirth);

        ChildProfile original = classChild(u"k1"_s, u"Anna"_s, u"Rossi"_s, u"farfalle"_s);
        original.parentId = u"old"_s;
        original.guardianIds = {u"old"_s, u"grandma"_s};
        original.registrationDate = QDateTime(QDate(2024, 9, 1), QTime(8, 0));
        original.childInfo.dateOfBirth = QDateTime(QDate(2021, 3, 5), QTime(10, 30));
        original.childInfo.allergiesAndNotes = u"Nessuna"_s;
        original.childInfo.fiscalCode = u" RSSNNA21C45F205X "_s;
        original.childInfo.address = u"Via Roma 1"_s;
        original.childInfo.gender = u"F"_s;
        original.childInfo.secondParentPhone = u"333"_s;

        // The last name is all spaces, so it must be stored empty rather than falling back to the
        // original "Rossi".
        childEdit::Edit edit{.parentId = u"new"_s,
                             .firstName = u" Anna "_s,
                             .lastName = u"   "_s,
                             .pickedBirthDate = picked,
                             .notes = notes,
                             .requiresTherapy = true,
                             .classChoice = {.touched = touched, .selectedId = chosenClass}};
        const ChildProfile edited = childEdit::editedChild(original, edit);

        // Starting from a copy of the original means every field the edit does not name must
        // survive unchanged. That covers guardians, registration date, address, gender and second
        // parent's phone.
        ChildProfile expected = original;
        expected.parentId = u"new"_s; // the guardians stay as they were
        expected.childInfo.firstName = u"Anna"_s;
        expected.childInfo.lastName = QString();
        expected.childInfo.allergiesAndNotes = storedNotes;
        // The fiscal code is not part of the edit, yet it is stored trimmed.
        expected.childInfo.fiscalCode = u"RSSNNA21C45F205X"_s;
        expected.childInfo.requiresTherapy = true;
        expected.childInfo.dateOfBirth = storedBirth;
        expected.assignedClassId = storedClass;
        QCOMPARE(edited, expected);
    }

    void blankFiscalCodeIsWrittenAsNone() {
        ChildProfile original = classChild(u"k1"_s, u"Anna"_s, u"Rossi"_s);
        original.childInfo.fiscalCode = u"  "_s;
        // Fields left out of the edit take their defaults. A fiscal code of only spaces must come
        // back as no value, not as an empty string.
        const ChildProfile edited = childEdit::editedChild(
            original, {.parentId = u"p"_s, .firstName = u"Anna"_s, .lastName = u"Rossi"_s});
        QCOMPARE(edited.childInfo.fiscalCode, std::optional<QString>());
    }
};

PIMBROOK_TEST_CLASS(ClassPeopleRulesTest)
#include "test_class_people_rules.moc"
