// Issuing fees: amounts as typed, the month a description names, the once-a-month test, the families the
// recipients are grouped in, the forced run over the automations, and the automation counts and filter.

#include "services/rules/fee_issuing.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a fee with an id of "fee_" plus the child id, and sets only the child, the description
// and the due moment; every other field keeps its default.
SchoolFee issuedFee(const QString& childId, const QString& description, const QDateTime& due) {
    SchoolFee f;
    f.id = u"fee_"_s + childId;
    f.childId = childId;
    f.description = description;
    f.dueDate = due;
    return f;
}

// Builds a child with just an id, a head parent id and a name; guardianIds keeps its default and
// is set by hand where a row needs it.
ChildProfile billedChild(const QString& id, const QString& parentId, const QString& first,
                         const QString& last) {
    ChildProfile c;
    c.id = id;
    c.parentId = parentId;
    c.childInfo.firstName = first;
    c.childInfo.lastName = last;
    return c;
}

// An account carries only an id and a last name, which is all that familiesOf and childMatches are
// given here.
AppUser account(const QString& id, const QString& last) {
    AppUser a;
    a.id = id;
    a.lastName = last;
    return a;
}

// "child:template:id" per automation.
QList<FeeAutomation> automations(const QStringList& specs) {
    // Splits each spec on colons: part 0 is the child, part 1 the template and part 2 the
    // automation id, passed in the aggregate's own field order; QStringList::value yields an empty
    // string for a missing part.
    QList<FeeAutomation> list;
    for (const QString& spec : specs) {
        const QStringList p = spec.split(u':');
        list.append({p.value(2), u"s"_s, p.value(0), p.value(1)});
    }
    return list;
}

// "description@yyyy-MM-dd" per fee, for "id|description|due day".
QStringList described(const QList<SchoolFee>& fees) {
    // Each fee becomes "id|description|yyyy-MM-dd HH:mm|amount|iban", with the amount written
    // through QString::number, so 270.0 prints as 270 and 85.5 as 85.5; comparing whole lists also
    // checks the order in which the fees were made.
    QStringList out;
    for (const SchoolFee& f : fees)
        out.append(f.id + u'|' + f.description + u'|' + f.dueDate.toString(u"yyyy-MM-dd HH:mm"_s) + u'|' +
                   QString::number(f.amount) + u'|' + f.iban);
    return out;
}

} // namespace

class FeeIssuingRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount"); // 0: refused
        // A typed amount is trimmed, may carry a euro sign, and takes either a comma or a point as
        // the decimal mark; "1.234,50" is read as 1234.5, with the point grouping thousands, and
        // the result is rounded to cents, so 85.456 becomes 85.46.
        QTest::newRow("whole") << u"270"_s << 270.0;
        QTest::newRow("decimal comma") << u"270,50"_s << 270.5;
        QTest::newRow("decimal point") << u"270.50"_s << 270.5;
        QTest::newRow("blanks around") << u"  270 "_s << 270.0;
        QTest::newRow("rounded to cents") << u"85.456"_s << 85.46;
        QTest::newRow("thousands and comma") << u"1.234,50"_s << 1234.5;
        QTest::newRow("euro sign") << u"€ 90"_s << 90.0;
        // Anything that is zero or less after rounding is refused, so 0,004 becomes 0.00 and is
        // refused just like 0 and -5; empty text, words, inf and nan are refused too.
        QTest::newRow("zero") << u"0"_s << 0.0;
        QTest::newRow("rounds to zero") << u"0,004"_s << 0.0;
        QTest::newRow("negative") << u"-5"_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("letters") << u"dieci"_s << 0.0;
        QTest::newRow("infinite") << u"inf"_s << 0.0;
        QTest::newRow("not a number") << u"nan"_s << 0.0;
    }
    void amounts() {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        const std::optional<double> read = feeIssuing::parseAmount(typed);
        // value_or turns a refused text into 0, so a refused text and a parsed zero compare the
        // same here.
        QCOMPARE(read.value_or(0.0), amount);
    }

    void monthDescriptions_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("written");
        // The placeholder is found in any letter case, and each occurrence is replaced by the
        // capitalised month name of the due date, so 5 February 2025 gives "Febbraio".
        QTest::newRow("capitalised placeholder")
            << u"Retta di {Mese}"_s << QDate(2025, 2, 5) << u"Retta di Febbraio"_s;
        QTest::newRow("lower case") << u"retta {mese}"_s << QDate(2025, 1, 31) << u"retta Gennaio"_s;
        QTest::newRow("upper case, twice")
            << u"{MESE} - saldo {mEsE}"_s << QDate(2024, 12, 1) << u"Dicembre - saldo Dicembre"_s;
        // Without a placeholder, " di " and the month name are appended, so an empty description
        // gives " di Maggio" with its leading blank, and an unclosed "{mese" stays as typed in
        // front of the appended month.
        QTest::newRow("no placeholder") << u"Mensa"_s << QDate(2025, 9, 30) << u"Mensa di Settembre"_s;
        QTest::newRow("empty") << QString() << QDate(2025, 5, 10) << u" di Maggio"_s;
        QTest::newRow("unclosed brace is no placeholder")
            << u"Retta {mese"_s << QDate(2025, 3, 1) << u"Retta {mese di Marzo"_s;
    }
    void monthDescriptions() {
        QFETCH(QString, description);
        QFETCH(QDate, due);
        QFETCH(QString, written);
        QCOMPARE(feeIssuing::monthDescription(description, due), written);
    }

    void onceAMonth_data() {
        QTest::addColumn<QString>("childId");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("repeats");
        // Against a fee of Anna "Retta di Marzo" due 5 March 2025 at 00:00.
        QTest::newRow("same month, other day")
            << u"anna"_s << u"Retta di Marzo"_s << QDateTime(QDate(2025, 3, 31), QTime(23, 59)) << true;
        QTest::newRow("description in other case")
            << u"anna"_s << u"RETTA DI MARZO"_s << QDateTime(QDate(2025, 3, 1), QTime(0, 0)) << true;
        QTest::newRow("first day of the next month")
            << u"anna"_s << u"Retta di Marzo"_s << QDateTime(QDate(2025, 4, 1), QTime(0, 0)) << false;
        QTest::newRow("last day of the month before")
            << u"anna"_s << u"Retta di Marzo"_s << QDateTime(QDate(2025, 2, 28), QTime(23, 59)) << false;
        // March 2026 is a different month from March 2025, because the year is part of the month
        // compared.
        QTest::newRow("same month a year later")
            << u"anna"_s << u"Retta di Marzo"_s << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << false;
        QTest::newRow("another child")
            << u"bruno"_s << u"Retta di Marzo"_s << QDateTime(QDate(2025, 3, 5), QTime(0, 0)) << false;
        QTest::newRow("another description")
            << u"anna"_s << u"Mensa di Marzo"_s << QDateTime(QDate(2025, 3, 5), QTime(0, 0)) << false;
    }
    void onceAMonth() {
        QFETCH(QString, childId);
        QFETCH(QString, description);
        QFETCH(QDateTime, due);
        QFETCH(bool, repeats);
        const SchoolFee held =
            issuedFee(u"anna"_s, u"Retta di Marzo"_s, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(feeIssuing::repeats(issuedFee(childId, description, due), held), repeats);
        // repeatsAny over a list holding one fee must agree with repeats against that same fee.
        QCOMPARE(feeIssuing::repeatsAny(issuedFee(childId, description, due), {held}), repeats);
    }

    // Grouped by parent id in the order of each family's first child; named after the parent, else after
    // the first child; two parents sharing a last name stay two families. A child whose head is gone
    // belongs to its first guardian's family; only children no adult is linked to share one.
    void families() {
        // c6 has an empty parent id and guardian p2, so it lands in Esposito's family after c2;
        // c5's parent id matches no account, so its family takes the child's last name, Verdi; c7
        // and c8 have neither and are grouped under the first of them, Gallo.
        ChildProfile headless = billedChild(u"c6"_s, QString(), u"Sara"_s, u"Bianchi"_s);
        headless.guardianIds = {u"p2"_s};
        const QList<ChildProfile> children{billedChild(u"c1"_s, u"p1"_s, u"Anna"_s, u"Rossi"_s),
                                           billedChild(u"c2"_s, u"p2"_s, u"Luca"_s, u"Bianchi"_s),
                                           billedChild(u"c3"_s, u"p1"_s, u"Marco"_s, u"Rossi"_s),
                                           billedChild(u"c4"_s, u"p3"_s, u"Zoe"_s, u"Neri"_s),
                                           billedChild(u"c5"_s, u"gone"_s, u"Ugo"_s, u"Verdi"_s),
                                           billedChild(u"c7"_s, QString(), u"Ivo"_s, u"Gallo"_s),
                                           headless,
                                           billedChild(u"c8"_s, QString(), u"Eva"_s, u"Moro"_s)};
        // p1 and p3 are both Rossi, so the expected list shows two separate "Famiglia Rossi"
        // entries, kept apart by parent id.
        const QList<AppUser> parents{account(u"p1"_s, u"Rossi"_s), account(u"p2"_s, u"Esposito"_s),
                                     account(u"p3"_s, u"Rossi"_s)};
        const QList<feeIssuing::Family> families = feeIssuing::familiesOf(children, parents);
        QStringList shown;
        for (const feeIssuing::Family& f : families) {
            QStringList ids;
            for (const ChildProfile& c : f.children)
                ids.append(c.id);
            // familyTitle puts "Famiglia " before the name, and each family's child ids are joined
            // in order, giving lines such as "Famiglia Rossi:c1,c3".
            shown.append(feeIssuing::familyTitle(f.name) + u':' + ids.join(u','));
        }
        QCOMPARE(shown,
                 (QStringList{u"Famiglia Rossi:c1,c3"_s, u"Famiglia Esposito:c2,c6"_s, u"Famiglia Rossi:c4"_s,
                              u"Famiglia Verdi:c5"_s, u"Famiglia Gallo:c7,c8"_s}));
    }

    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<bool>("matches");
        // Anna Rossi, daughter of Esposito.
        QTest::newRow("blanks only") << u"   "_s << true << true;
        QTest::newRow("first name, capitals") << u"ANN"_s << true << true;
        QTest::newRow("last name with blanks") << u" ross "_s << true << true;
        QTest::newRow("parent's last name") << u"espo"_s << true << true;
        QTest::newRow("parent not loaded") << u"espo"_s << false << false;
        QTest::newRow("across first and last name") << u"anna rossi"_s << true << false;
        QTest::newRow("nothing alike") << u"verdi"_s << true << false;
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(bool, withParent);
        QFETCH(bool, matches);
        const AppUser esposito = account(u"p1"_s, u"Esposito"_s);
        // A null parent pointer stands for an account that is not loaded, so the parent's last
        // name cannot be searched.
        QCOMPARE(feeIssuing::childMatches(billedChild(u"c1"_s, u"p1"_s, u"Anna"_s, u"Rossi"_s),
                                          withParent ? &esposito : nullptr, feeIssuing::searchTerm(typed)),
                 matches);
    }

    void forcedRun_data() {
        QTest::addColumn<QStringList>("automations"); // child:template:id
        QTest::addColumn<QStringList>("held");        // child|description|yyyy-MM-dd
        QTest::addColumn<QStringList>("made");
        // Each made fee's id joins "fee_", the run's nowMsecs, the child id and the automation id
        // with underscores; its description is the template's with February filled in, and it is
        // due on 5 February at 00:00 with the template's amount and the run's iban.
        const QString anna = u"fee_1700000000000_anna_aut11|Retta di Febbraio|2025-02-05 00:00|270|IT60X"_s;
        const QString bruno = u"fee_1700000000000_bruno_aut22|Retta di Febbraio|2025-02-05 00:00|270|IT60X"_s;
        // Template t2's description has no placeholder, so "Mensa" gets " di Febbraio" appended,
        // and its amount of 85.5 prints as 85.5.
        const QString mensa = u"fee_1700000000000_anna_aut33|Mensa di Febbraio|2025-02-05 00:00|85.5|IT60X"_s;
        QTest::newRow("one fee per automation") << QStringList{u"anna:t1:aut11"_s, u"bruno:t1:aut22"_s}
                                                << QStringList{} << QStringList{anna, bruno};
        QTest::newRow("two templates for one child") << QStringList{u"anna:t1:aut11"_s, u"anna:t2:aut33"_s}
                                                     << QStringList{} << QStringList{anna, mensa};
        // Two automations of the same template for one child give a single fee, the one from the
        // first automation, aut11; aut99 makes nothing.
        QTest::newRow("the same template twice gives one")
            << QStringList{u"anna:t1:aut11"_s, u"anna:t1:aut99"_s} << QStringList{} << QStringList{anna};
        // A held fee in lower case on 27 February blocks Anna's new fee for that month, while a
        // fee held for 1 March does not.
        QTest::newRow("already issued this month")
            << QStringList{u"anna:t1:aut11"_s, u"bruno:t1:aut22"_s}
            << QStringList{u"anna|retta di febbraio|2025-02-27"_s} << QStringList{bruno};
        QTest::newRow("issued for another month")
            << QStringList{u"anna:t1:aut11"_s} << QStringList{u"anna|Retta di Febbraio|2025-03-01"_s}
            << QStringList{anna};
        // An automation whose template id matches no template, or whose child is not among the
        // run's children, makes no fee and does not stop the others.
        QTest::newRow("template deleted")
            << QStringList{u"anna:gone:aut11"_s, u"bruno:t1:aut22"_s} << QStringList{} << QStringList{bruno};
        QTest::newRow("child no longer there")
            << QStringList{u"carlo:t1:aut44"_s, u"anna:t1:aut11"_s} << QStringList{} << QStringList{anna};
        QTest::newRow("no automation") << QStringList{} << QStringList{} << QStringList{};
    }
    // Run on 30 January with a due day of 5 February: the month is the due day's.
    void forcedRun() {
        QFETCH(QStringList, automations);
        QFETCH(QStringList, held);
        QFETCH(QStringList, made);
        feeIssuing::AutomationRun run;
        run.automations = ::automations(automations);
        // Templates are given as id, a field "s", name, amount, description, then the issue day
        // and the due day that templateChoiceText prints; only the description and the amount show
        // in the made fees.
        run.templates = {{u"t1"_s, u"s"_s, u"Retta Base"_s, 270, u"Retta di {Mese}"_s, 1, 5},
                         {u"t2"_s, u"s"_s, u"Mensa"_s, 85.5, u"Mensa"_s, 1, 5}};
        run.children = {billedChild(u"anna"_s, u"p1"_s, u"Anna"_s, u"Rossi"_s),
                        billedChild(u"bruno"_s, u"p2"_s, u"Bruno"_s, u"Rossi"_s)};
        for (const QString& spec : held) {
            const QStringList p = spec.split(u'|');
            // Held fees are placed at 09:00 on their day; the once-a-month check ignores the hour,
            // so only the date matters.
            run.heldFees.append(
                issuedFee(p[0], p[1], QDateTime(QDate::fromString(p[2], Qt::ISODate), QTime(9, 0))));
        }
        // Every made fee is due at 00:00 on this day, as the expected strings show, and this day's
        // month is the one written into the description.
        run.dueDay = QDate(2025, 2, 5);
        run.iban = u"IT60X"_s;
        // nowMsecs goes into each made fee's id, which keeps the expected ids fixed from one run
        // to the next.
        run.nowMsecs = 1700000000000;
        const QList<SchoolFee> fees = feeIssuing::automationFees(run);
        QCOMPARE(described(fees), made);
        for (const SchoolFee& f : fees)
            QVERIFY(!f.isPaidByParent && !f.isConfirmedByAdmin && !f.receiptPath);
    }

    void automationCountsAndFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("kept");
        // "all" keeps every child, "none" keeps only children with no automation, and any other
        // value keeps the children that have at least one automation of that template id.
        QTest::newRow("all") << u"all"_s << QStringList{u"anna"_s, u"bruno"_s, u"carlo"_s};
        QTest::newRow("without automation") << u"none"_s << QStringList{u"carlo"_s};
        QTest::newRow("either of two rows") << u"t2"_s << QStringList{u"anna"_s};
        // A template id with no template behind it still filters, so "gone" keeps Bruno.
        QTest::newRow("template of a deleted one") << u"gone"_s << QStringList{u"bruno"_s};
        QTest::newRow("template nobody uses") << u"t9"_s << QStringList{};
    }
    // Anna has two automations, Bruno one of a deleted template (still counted), Carlo none.
    void automationCountsAndFilter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, kept);
        const QList<FeeAutomation> list = automations({u"anna:t1:a1"_s, u"anna:t2:a2"_s, u"bruno:gone:a3"_s});
        const QList<ChildProfile> children{billedChild(u"anna"_s, u"p"_s, u"A"_s, u"R"_s),
                                           billedChild(u"bruno"_s, u"p"_s, u"B"_s, u"R"_s),
                                           billedChild(u"carlo"_s, u"q"_s, u"C"_s, u"V"_s)};
        // AutomationCounts is compared as a whole, so it needs an equality operator; the three
        // values are listed in its aggregate field order.
        QCOMPARE(feeIssuing::countAutomations(children, list), (feeIssuing::AutomationCounts{3, 2, 1}));
        QStringList passed;
        for (const ChildProfile& c : children)
            if (feeIssuing::passesFilter(c.id, list, filter)) passed.append(c.id);
        QCOMPARE(passed, kept);
    }

    void templateChoice() {
        // The template's name is printed as given, with its "%1" left untouched, followed by the
        // issue day 3 and the due day 28 in brackets.
        QCOMPARE(feeIssuing::templateChoiceText({u"t"_s, u"s"_s, u"Retta %1"_s, 270, QString(), 3, 28}),
                 u"Retta %1 (Emissione: 3, Scade il 28)"_s);
    }
};

PIMBROOK_TEST_CLASS(FeeIssuingRulesTest)
#include "test_fee_issuing_rules.moc"
