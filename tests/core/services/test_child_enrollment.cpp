// The enrolment form's rules: the child's information a save writes and the guardians a new child gets.

#include "models/child_profile.h"
#include "optional_text_metatype.h"
#include "services/rules/child_enrollment.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets only the owning parent and the guardian list and leaves every other field at its default,
// because these are the only two fields the guardiansFor rows vary.
ChildProfile childOf(const QString& parentId, const QStringList& guardians) {
    ChildProfile child;
    child.parentId = parentId;
    child.guardianIds = guardians;
    return child;
}

} // namespace

class ChildEnrollmentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows are for parent p1. With no children, the new child gets p1 alone. With children,
    // the list comes from p1's own child "first", including the second parent p2 and the delegate
    // d1. The child "other" belongs to p9 and is skipped, even though it lists p1 as a guardian.
    // The later "second" child, which lists only p1, does not narrow the result. A guardian who
    // appears only on another parent's child still gets just p1.
    void guardiansFor_data() {
        QTest::addColumn<QList<ChildProfile>>("children");
        QTest::addColumn<QStringList>("guardians");
        const ChildProfile first = childOf(u"p1"_s, {u"p1"_s, u"p2"_s, u"d1"_s});
        const ChildProfile second = childOf(u"p1"_s, {u"p1"_s});
        const ChildProfile other = childOf(u"p9"_s, {u"p9"_s, u"p1"_s});
        QTest::newRow("no child") << QList<ChildProfile>{} << QStringList{u"p1"_s};
        QTest::newRow("the first child's, second parent and delegate included")
            << QList<ChildProfile>{other, first, second} << QStringList{u"p1"_s, u"p2"_s, u"d1"_s};
        QTest::newRow("guardian only of another parent's child")
            << QList<ChildProfile>{other} << QStringList{u"p1"_s};
    }
    void guardiansFor() {
        QFETCH(QList<ChildProfile>, children);
        QFETCH(QStringList, guardians);
        // Parent id p1 is fixed here, so every row is read from p1's point of view.
        QCOMPARE(enrollment::guardiansFor(children, u"p1"_s), guardians);
    }

    // Blank and empty notes are both stored as "Nessuna" and the fiscal code as no value at all,
    // while typed values are stored trimmed, e.g. " RSSLIA22 " becomes "RSSLIA22".
    void childInfo_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("fiscalCode");
        QTest::addColumn<QString>("storedNotes");
        QTest::addColumn<std::optional<QString>>("storedFiscalCode");
        QTest::newRow("blank") << u"  "_s << u" "_s << u"Nessuna"_s << std::optional<QString>();
        QTest::newRow("empty") << QString() << QString() << u"Nessuna"_s << std::optional<QString>();
        QTest::newRow("typed") << u" Lattosio "_s << u" RSSLIA22 "_s << u"Lattosio"_s
                               << std::optional<QString>(u"RSSLIA22"_s);
    }
    void childInfo() {
        QFETCH(QString, notes);
        QFETCH(QString, fiscalCode);
        QFETCH(QString, storedNotes);
        QFETCH(std::optional<QString>, storedFiscalCode);
        // The base holds fields the form never edits (address, second parent, therapy flag, old
        // photo), so the checks below can prove a save carries them over untouched.
        ChildInfo base;
        base.address = u"Via Po 3"_s;
        base.secondParentFirstName = u"Luca"_s;
        base.requiresTherapy = true;
        base.profilePhotoPath = u"http://old/photo.jpg"_s;
        // The names carry stray spaces to show that the form's text is trimmed. photoUrl is empty,
        // so the old photo path in base must not survive.
        const ChildInfo info = enrollment::childInfo(base, {.firstName = u" Lia "_s,
                                                            .lastName = u"Rossi "_s,
                                                            .gender = u"F"_s,
                                                            .dateOfBirth = QDate(2022, 2, 2),
                                                            .fiscalCode = fiscalCode,
                                                            .notes = notes,
                                                            .photoUrl = std::nullopt});
        QCOMPARE(info.firstName, u"Lia"_s);
        QCOMPARE(info.lastName, u"Rossi"_s);
        QCOMPARE(info.gender, std::optional<QString>(u"F"_s));
        // The picked date becomes a date-time at midnight, e.g. 2 February 2022 becomes 2022-02-02
        // 00:00.
        QCOMPARE(info.dateOfBirth, QDateTime(QDate(2022, 2, 2), QTime(0, 0)));
        QCOMPARE(info.allergiesAndNotes, storedNotes);
        QCOMPARE(info.fiscalCode, storedFiscalCode);
        QCOMPARE(info.profilePhotoPath, std::nullopt); // the form's photo, none once removed
        QCOMPARE(info.address, base.address);
        QCOMPARE(info.secondParentFirstName, base.secondParentFirstName);
        QVERIFY(info.requiresTherapy);
    }
};

PIMBROOK_TEST_CLASS(ChildEnrollmentTest)
#include "test_child_enrollment.moc"
