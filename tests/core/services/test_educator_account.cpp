// The educator account form's reading of the typed name and e-mail.

#include "services/rules/educator_account.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class EducatorAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // splitName trims the typed text and cuts it at its first space only. The word before is the
    // first name, and everything after, inner spaces included, is the last name. With no space,
    // the whole text is the first name.
    void nameSplit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::newRow("two words") << u"Giulia Bianchi"_s << u"Giulia"_s << u"Bianchi"_s;
        QTest::newRow("one word") << u"Giulia"_s << u"Giulia"_s << QString();
        QTest::newRow("three words: the rest is the last name")
            << u"Maria Luisa Verdi"_s << u"Maria"_s << u"Luisa Verdi"_s;
        // 'Anna  Neri' is cut after Anna, which leaves ' Neri' with the second space kept.
        QTest::newRow("two spaces: the last name keeps one") << u"Anna  Neri"_s << u"Anna"_s << u" Neri"_s;
        QTest::newRow("blanks around are trimmed") << u"  Anna Neri \t"_s << u"Anna"_s << u"Neri"_s;
        QTest::newRow("only blanks") << u"   "_s << QString() << QString();
        // Only a space separates the names, so a tab stays inside the first name.
        QTest::newRow("a tab is not the separator") << u"Anna\tNeri"_s << u"Anna\tNeri"_s << QString();
    }
    void nameSplit() {
        QFETCH(QString, typed);
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        const educatorAccount::NameParts parts = educatorAccount::splitName(typed);
        QCOMPARE(parts.firstName, firstName);
        QCOMPARE(parts.lastName, lastName);
    }

    // completeEmail trims the text and keeps it as typed, case included, when it holds an @.
    // Otherwise it appends @ and the school's domain, so even blank input becomes '@scuola.it'.
    void emailCompletion_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("bare local part") << u"giulia.b"_s << u"giulia.b@scuola.it"_s;
        QTest::newRow("local part with blanks") << u" giulia.b "_s << u"giulia.b@scuola.it"_s;
        QTest::newRow("whole address kept") << u"giulia@altro.com"_s << u"giulia@altro.com"_s;
        QTest::newRow("whole address trimmed only") << u"  Giulia@Altro.com "_s << u"Giulia@Altro.com"_s;
        QTest::newRow("an @ alone counts as an address") << u"giulia@"_s << u"giulia@"_s;
        QTest::newRow("only blanks") << u"   "_s << u"@scuola.it"_s;
    }
    void emailCompletion() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(educatorAccount::completeEmail(typed, u"scuola.it"_s), saved);
    }

    // What the form shows of a stored address, and that saving it untouched gives the stored text back
    // (no e-mail change is sent).
    void shownEmail_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the school's domain") << u"giulia@scuola.it"_s << u"giulia"_s;
        QTest::newRow("another domain") << u"giulia@altro.com"_s << u"giulia@altro.com"_s;
        // Only a domain equal to the school's after the @ is hidden. miascuola.it merely ends the
        // same way and mail.scuola.it is a subdomain, so both stay whole.
        QTest::newRow("a domain that only ends alike")
            << u"giulia@miascuola.it"_s << u"giulia@miascuola.it"_s;
        QTest::newRow("a subdomain") << u"giulia@mail.scuola.it"_s << u"giulia@mail.scuola.it"_s;
    }
    void shownEmail() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(educatorAccount::shownEmail(stored, u"scuola.it"_s), shown);
        // Completing the shown text must give the stored address back. A bare local part gains the
        // domain again, and a whole address stays unchanged because it holds an @.
        QCOMPARE(educatorAccount::completeEmail(shown, u"scuola.it"_s), stored);
    }
};

PIMBROOK_TEST_CLASS(EducatorAccountTest)
#include "test_educator_account.moc"
