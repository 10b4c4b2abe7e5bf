// The pages whose first read is a window of recent time, against the in-process server: what an earlier
// school year (or month) holds is not read at first and shows after the page's own older read; what
// someone still has to act on stays in the first read whatever its age; a refresh reads only the window.
//
// Today is 2026-03-05: the school year began on 2025-09-01, a month ago is 2026-02-05, and the previous
// school year began on 2024-09-01.

#include "screen_harness.h"
#include "screens/admin/admin_document_card.h"
#include "screens/admin/admin_documents_screen.h"
#include "screens/admin/admin_feedbacks_screen.h"
#include "screens/admin/admin_therapies_screen.h"
#include "screens/educator/document_card.h"
#include "screens/educator/documents_screen.h"
#include "screens/parent/family_fees_sheet.h"
#include "screens/parent/parent_appointments_screen.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/fee_providers.h"
#include "services/providers/therapy_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/list_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <functional>
#include <type_traits>

using namespace testsupport;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

QString uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList labelTexts(const QWidget* root, const QString& name) {
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        found.append(label->text());
    return found;
}

QPushButton* olderButton(const QWidget* page) {
    return page->findChild<QPushButton*>(u"olderItemsButton"_s);
}

// What one page lists, by the name the test gave each row.
using Shown = std::function<QStringList(const QWidget*)>;

QStringList adminDocuments(const QWidget* page) {
    QStringList titles;
    for (const AdminDocumentCard* card : page->findChildren<AdminDocumentCard*>())
        titles.append(card->document().title);
    return titles;
}
QStringList documents(const QWidget* page) {
    QStringList titles;
    for (const DocumentCard* card : page->findChildren<DocumentCard*>())
        titles.append(card->document().title);
    return titles;
}
QStringList fees(const QWidget* page) {
    return labelTexts(page, u"feeDescriptionLabel"_s);
}
QStringList ratings(const QWidget* page) {
    return labelTexts(page, u"authorLabel"_s);
}
// The sessions are told apart by the child name stored with them: "Gennaio - Assente" → "Gennaio".
QStringList adminSessions(const QWidget* page) {
    QStringList names;
    for (const QString& title : labelTexts(page, u"listTileTitleLabel"_s))
        names.append(title.section(u" - "_s, 0, 0));
    return names;
}
QStringList parentSessions(const QWidget* page) {
    return labelTexts(page, u"therapyChildLabel"_s);
}

} // namespace

class OlderItemsTest : public ServerTest {
    Q_OBJECT

    struct Page {
        SeededUser user;
        ScreenHarness::Page build;
        Shown shown;
    };

    Page page(const QString& name) const {
        const auto make = [](auto tag) -> ScreenHarness::Page {
            using Screen = typename decltype(tag)::type;
            return [](const ScreenContext& c) -> QWidget* { return new Screen(c); };
        };
        if (name == u"admin documents")
            return {m_school->admin, make(std::type_identity<AdminDocumentsScreen>{}), adminDocuments};
        if (name == u"parent documents")
            return {m_school->parent, make(std::type_identity<DocumentsScreen>{}), documents};
        if (name == u"parent fees")
            return {m_school->parent,
                    [anna = annaChild()](const ScreenContext& c) -> QWidget* {
                        return new FamilyFeesSheet(c, anna);
                    },
                    fees};
        if (name == u"feedback")
            return {m_school->admin, make(std::type_identity<AdminFeedbacksScreen>{}), ratings};
        if (name == u"admin therapies")
            return {m_school->admin, make(std::type_identity<AdminTherapiesScreen>{}), adminSessions};
        return {
            m_school->parent,
            [](const ScreenContext& c) -> QWidget* { return new ParentAppointmentsScreen(c, std::nullopt); },
            parentSessions};
    }

    ChildProfile annaChild() const {
        ChildProfile anna;
        anna.id = m_school->anna;
        anna.childInfo.firstName = u"Anna"_s;
        return anna;
    }

    QJsonObject documentRow(const QString& title, const QString& uploaded, bool asksForACopy) const {
        return {{u"id"_s, uuid()},
                {u"school_id"_s, m_school->schoolId},
                {u"title"_s, title},
                {u"file_type"_s, u"pdf"_s},
                {u"url"_s, u"http://127.0.0.1/storage/v1/object/public/school_documents/x.pdf"_s},
                {u"upload_date"_s, uploaded},
                {u"target_audience"_s, u"all"_s},
                {u"requires_submission"_s, asksForACopy}};
    }
    QJsonObject feeRow(const QString& description, const QString& due, bool paid, bool confirmed) const {
        QJsonObject row{{u"id"_s, uuid()},
                        {u"school_id"_s, m_school->schoolId},
                        {u"child_id"_s, m_school->anna},
                        {u"description"_s, description},
                        {u"iban"_s, u"IT60X0542811101"_s},
                        {u"amount"_s, 270},
                        {u"due_date"_s, due},
                        {u"is_paid_by_parent"_s, paid},
                        {u"is_confirmed_by_admin"_s, confirmed}};
        if (confirmed) row.insert(u"receipt_path"_s, u"http://127.0.0.1/fattura.pdf"_s);
        return row;
    }
    QJsonObject ratingRow(const QString& author, const QString& created, int rating) const {
        return {{u"id"_s, uuid()},
                {u"school_id"_s, m_school->schoolId},
                {u"user_id"_s, m_school->parent.id},
                {u"user_name"_s, author},
                {u"user_role"_s, u"GENITORE"_s},
                {u"rating"_s, rating},
                {u"created_at"_s, created}};
    }
    QJsonObject sessionRow(const QString& child, const QString& when, const QString& status) const {
        return {
            {u"id"_s, uuid()},        {u"school_id"_s, m_school->schoolId}, {u"child_id"_s, m_school->anna},
            {u"child_name"_s, child}, {u"scheduled_date_time"_s, when},     {u"status"_s, status},
            {u"notes"_s, QString()}};
    }

    // Rows of this school year, of the last one still to act on, and of the last one settled: the last
    // kind is what the older read brings.
    void seed(const QString& name) {
        if (name.endsWith(u"documents"_s)) {
            const QJsonObject june = documentRow(u"Modulo di giugno"_s, u"2025-06-10T09:00:00"_s, true);
            m_server->seed(u"school_documents"_s,
                           QJsonArray{documentRow(u"Circolare di ottobre"_s, u"2025-10-10T09:00:00"_s, false),
                                      june,
                                      documentRow(u"Circolare di marzo"_s, u"2025-03-10T09:00:00"_s, false)});
            // The parent's copy of the June form, returned in July.
            m_server->seed(u"document_submissions"_s,
                           QJsonArray{QJsonObject{{u"id"_s, uuid()},
                                                  {u"document_id"_s, june.value(u"id"_s)},
                                                  {u"parent_id"_s, m_school->parent.id},
                                                  {u"parent_name"_s, u"Genitore"_s},
                                                  {u"child_name"_s, u"Anna"_s},
                                                  {u"file_url"_s, u"http://127.0.0.1/copia.pdf"_s},
                                                  {u"submission_date"_s, u"2025-07-01T10:00:00"_s}}});
        } else if (name == u"parent fees") {
            m_server->seed(
                u"school_fees"_s,
                QJsonArray{feeRow(u"Retta ottobre"_s, u"2025-10-05T00:00:00"_s, true, true),
                           feeRow(u"Retta gennaio 2025"_s, u"2025-01-05T00:00:00"_s, false, false),
                           feeRow(u"Retta febbraio 2025"_s, u"2025-02-05T00:00:00"_s, true, true)});
        } else if (name == u"feedback") {
            m_server->seed(u"school_feedbacks"_s,
                           QJsonArray{ratingRow(u"Voto di novembre"_s, u"2025-11-01T10:00:00Z"_s, 5),
                                      ratingRow(u"Voto di aprile"_s, u"2025-04-01T10:00:00Z"_s, 3)});
        } else {
            m_server->seed(
                u"therapy_appointments"_s,
                QJsonArray{sessionRow(u"Febbraio"_s, u"2026-02-20T10:00:00"_s, u"present"_s),
                           sessionRow(u"Aperta l'anno scorso"_s, u"2024-11-10T10:00:00"_s, u"scheduled"_s),
                           sessionRow(u"Gennaio"_s, u"2026-01-15T10:00:00"_s, u"absent"_s)});
        }
    }

    // Reads of the fees due within a closed span of days (the older read; the live list's window is
    // open-ended and sent as an or-filter).
    int spanReads() const {
        int count = 0;
        for (const QString& line : m_log)
            if (line.startsWith(u"GET /rest/v1/school_fees?"_s) && line.contains(u"due_date=…&due_date="_s))
                ++count;
        return count;
    }

    void clearTables() {
        for (const QString& table : {u"school_documents"_s, u"document_submissions"_s, u"school_fees"_s,
                                     u"school_feedbacks"_s, u"therapy_appointments"_s}) {
            const auto reply = m_server->send("DELETE", u"/rest/v1/"_s + table + u"?id=not.is.null"_s,
                                              m_server->headersFor(m_server->serviceKey()));
            QVERIFY2(reply.status < 300, reply.body.constData());
        }
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        clearTables();
        Clock::setNow(kNow);
    }

    // Each page's first read holds the window (and what is still open); the button reads the span before
    // it, which then shows under the list; the button moves one span further back.
    void olderSpanReadOnRequest_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("afterOlderRead");
        QTest::addColumn<QString>("nextButton");
        const QStringList firstDocuments{u"Circolare di ottobre"_s, u"Modulo di giugno"_s};
        const QStringList allDocuments = firstDocuments + QStringList{u"Circolare di marzo"_s};
        QTest::newRow("admin documents")
            << u"admin documents"_s << firstDocuments << u"Mostra l'anno scolastico 2024/2025"_s
            << allDocuments << u"Mostra l'anno scolastico 2023/2024"_s;
        QTest::newRow("parent documents")
            << u"parent documents"_s << firstDocuments << u"Mostra l'anno scolastico 2024/2025"_s
            << allDocuments << u"Mostra l'anno scolastico 2023/2024"_s;
        // The unpaid fee of last year is still to pay: it is in the first read.
        QTest::newRow("parent fees") << u"parent fees"_s
                                     << QStringList{u"Retta ottobre"_s, u"Retta gennaio 2025"_s}
                                     << u"Mostra l'anno scolastico 2024/2025"_s
                                     << QStringList{u"Retta ottobre"_s, u"Retta febbraio 2025"_s,
                                                    u"Retta gennaio 2025"_s}
                                     << u"Mostra l'anno scolastico 2023/2024"_s;
        QTest::newRow("feedback") << u"feedback"_s << QStringList{u"Voto di novembre"_s}
                                  << u"Mostra l'anno scolastico 2024/2025"_s
                                  << QStringList{u"Voto di novembre"_s, u"Voto di aprile"_s}
                                  << u"Mostra l'anno scolastico 2023/2024"_s;
        // A month at a time: 1-4 February first (the list holds from 5 February on), then January.
        QTest::newRow("admin therapies")
            << u"admin therapies"_s << QStringList{u"Febbraio"_s, u"Aperta l'anno scorso"_s}
            << u"Mostra febbraio 2026"_s << QStringList{u"Febbraio"_s, u"Aperta l'anno scorso"_s}
            << u"Mostra gennaio 2026"_s;
        QTest::newRow("parent therapies")
            << u"parent therapies"_s << QStringList{u"Febbraio"_s, u"Aperta l'anno scorso"_s}
            << u"Mostra febbraio 2026"_s << QStringList{u"Febbraio"_s, u"Aperta l'anno scorso"_s}
            << u"Mostra gennaio 2026"_s;
    }
    void olderSpanReadOnRequest() {
        QFETCH(QString, page);
        QFETCH(QStringList, first);
        QFETCH(QString, button);
        QFETCH(QStringList, afterOlderRead);
        QFETCH(QString, nextButton);
        seed(page);
        const Page under = this->page(page);
        ScreenHarness desk(*m_server, under.user);
        QWidget* shown = desk.show<QWidget>(under.build);
        QVERIFY(shown);
        QTRY_COMPARE(under.shown(shown), first);
        QTRY_VERIFY(olderButton(shown));
        QCOMPARE(olderButton(shown)->text(), button);

        clickLaidOut(olderButton(shown));
        QTRY_COMPARE(olderButton(shown)->text(), nextButton);
        QCOMPARE(under.shown(shown), afterOlderRead);
    }

    // The therapy history's first read stops at the previous school year for sessions nobody answered:
    // one of two years ago is not read, and the months before are read one at a time, back to it.
    void unansweredSessionOfTwoYearsAgoIsReadOnlyOnRequest_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("admin") << u"admin therapies"_s;
        QTest::newRow("parent") << u"parent therapies"_s;
    }
    void unansweredSessionOfTwoYearsAgoIsReadOnlyOnRequest() {
        QFETCH(QString, page);
        seed(page);
        m_server->seed(u"therapy_appointments"_s,
                       QJsonArray{sessionRow(u"Due anni fa"_s, u"2024-03-10T10:00:00"_s, u"scheduled"_s)});
        const Page under = this->page(page);
        ScreenHarness desk(*m_server, under.user);
        clearLog();
        QWidget* shown = desk.show<QWidget>(under.build);
        QTRY_COMPARE(under.shown(shown), (QStringList{u"Febbraio"_s, u"Aperta l'anno scorso"_s}));
        QTRY_VERIFY(olderButton(shown));
        QCOMPARE(requests(u"GET"_s, u"therapy_appointments"_s), 1);

        // February's first days, January (the answered session), then month by month to March 2024.
        for (int month = 0; month < 30 && !under.shown(shown).contains(u"Due anni fa"_s); ++month) {
            const QString before = olderButton(shown)->text();
            clickLaidOut(olderButton(shown));
            QTRY_VERIFY(olderButton(shown)->text() != before);
        }
        QCOMPARE(under.shown(shown),
                 (QStringList{u"Febbraio"_s, u"Gennaio"_s, u"Aperta l'anno scorso"_s, u"Due anni fa"_s}));
        QCOMPARE(olderButton(shown)->text(), u"Mostra febbraio 2024"_s);
    }

    // On 1 September a child whose sessions all lie before the summer keeps the therapy section: nothing
    // recent, and the button that reads back month by month to June's session. A child who never had
    // one has no section.
    void therapySectionStaysWithOnlyEarlierSessions() {
        Clock::setNow(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));
        m_server->seed(u"therapy_appointments"_s,
                       QJsonArray{sessionRow(u"Giugno"_s, u"2025-06-12T10:00:00"_s, u"present"_s)});
        ScreenHarness desk(*m_server, m_school->parent);
        auto* page = desk.show<QWidget>([anna = annaChild()](const ScreenContext& c) -> QWidget* {
            return new ParentAppointmentsScreen(c, anna);
        });
        QTRY_VERIFY(olderButton(page));
        QCOMPARE(olderButton(page)->text(), u"Mostra luglio 2025"_s);
        QCOMPARE(labelTexts(page, u"therapyHeadingLabel"_s), QStringList{u"Terapie in Programma per Anna"_s});
        QCOMPARE(labelTexts(page, u"noRecentTherapiesLabel"_s),
                 QStringList{u"Nessuna terapia nei mesi mostrati."_s});
        clickLaidOut(olderButton(page));
        QTRY_COMPARE(olderButton(page)->text(), u"Mostra giugno 2025"_s);
        QVERIFY(parentSessions(page).isEmpty());
        clickLaidOut(olderButton(page));
        QTRY_COMPARE(parentSessions(page), QStringList{u"Giugno"_s});
        QVERIFY(labelTexts(page, u"noRecentTherapiesLabel"_s).isEmpty());

        ChildProfile bruno;
        bruno.id = m_school->bruno;
        ScreenHarness other(*m_server, m_school->parentWithoutClass);
        auto* none = other.show<QWidget>(
            [bruno](const ScreenContext& c) -> QWidget* { return new ParentAppointmentsScreen(c, bruno); });
        testsupport::settle(*m_server);
        QVERIFY(!olderButton(none));
        QVERIFY(labelTexts(none, u"therapyHeadingLabel"_s).isEmpty());
    }

    // A document still expecting copies back stays in the first read whatever its age: the office sees
    // and deletes the June form; the parent who returned it keeps "Mio Documento" and "Riconsegna".
    void formOfJuneStaysInTheCurrentList() {
        seed(u"admin documents"_s);
        {
            ScreenHarness desk(*m_server, m_school->parent);
            auto* page = desk.show<DocumentsScreen>();
            DocumentCard* june = nullptr;
            QTRY_VERIFY((june = [page]() -> DocumentCard* {
                for (DocumentCard* card : page->findChildren<DocumentCard*>())
                    if (card->document().title == u"Modulo di giugno"_s) return card;
                return nullptr;
            }()));
            QTRY_COMPARE(june->returnButton()->text(), u"Riconsegna"_s);
            QCOMPARE(june->ownCopyButton()->text(), u"Mio Documento"_s);
            QVERIFY(june->ownCopyButton()->isVisibleTo(page));
        }
        Clock::setNow(kNow); // the desk that went put the clock back
        ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDocumentsScreen>();
        QTRY_COMPARE(adminDocuments(page), (QStringList{u"Circolare di ottobre"_s, u"Modulo di giugno"_s}));
        AdminDocumentCard* june = page->findChildren<AdminDocumentCard*>().value(1);
        clickLaidOut(june->deleteButton());
        QTRY_COMPARE(adminDocuments(page), QStringList{u"Circolare di ottobre"_s});
        const auto left = m_server->send("GET", u"/rest/v1/school_documents?select=title"_s,
                                         m_server->headersFor(m_server->serviceKey()));
        QVERIFY(!left.body.contains("Modulo di giugno"));
        QVERIFY(left.body.contains("Circolare di marzo"));
    }

    // A document of an earlier year, read on request, can be deleted there: the older read is made again
    // and the card goes.
    void olderDocumentDeletedFromTheOlderRead() {
        seed(u"admin documents"_s);
        ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDocumentsScreen>();
        QTRY_VERIFY(olderButton(page));
        clickLaidOut(olderButton(page));
        QTRY_COMPARE(adminDocuments(page).size(), 3);
        AdminDocumentCard* march = page->findChildren<AdminDocumentCard*>().value(2);
        QCOMPARE(march->document().title, u"Circolare di marzo"_s);
        clickLaidOut(march->deleteButton());
        QTRY_COMPARE(adminDocuments(page), (QStringList{u"Circolare di ottobre"_s, u"Modulo di giugno"_s}));
        // What was read stays read: the button still offers the year before.
        QCOMPARE(olderButton(page)->text(), u"Mostra l'anno scolastico 2023/2024"_s);
    }

    // The summary counts the current school year and says so; an earlier year read shows its own
    // figures; with no rating this year the empty view still offers the earlier years.
    void feedbackFiguresSayTheirYear() {
        seed(u"feedback"_s);
        m_server->seed(u"school_feedbacks"_s,
                       QJsonArray{ratingRow(u"Voto di maggio"_s, u"2025-05-01T10:00:00Z"_s, 4)});
        ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminFeedbacksScreen>();
        QTRY_COMPARE(labelTexts(page, u"ratingCountLabel"_s), QStringList{u"1 valutazioni totali"_s});
        QCOMPARE(labelTexts(page, u"averageLabel"_s), QStringList{u"5.0"_s});
        QCOMPARE(labelTexts(page, u"summaryPeriodLabel"_s), QStringList{u"Anno scolastico 2025/2026"_s});
        clickLaidOut(olderButton(page));
        QTRY_COMPARE(labelTexts(page, u"olderYearHeading"_s), QStringList{u"Anno scolastico 2024/2025"_s});
        QCOMPARE(labelTexts(page, u"olderYearSummaryLabel"_s),
                 QStringList{u"Media 3.5 / 5.0 · 2 valutazioni"_s});
        // The current figures are still this year's.
        QCOMPARE(labelTexts(page, u"ratingCountLabel"_s), QStringList{u"1 valutazioni totali"_s});
    }

    void feedbackWithoutRatingsThisYearOffersTheEarlierOnes() {
        m_server->seed(u"school_feedbacks"_s,
                       QJsonArray{ratingRow(u"Voto di aprile"_s, u"2025-04-01T10:00:00Z"_s, 3)});
        ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminFeedbacksScreen>();
        QTRY_VERIFY(page->findChild<QWidget*>(u"noFeedbackState"_s));
        QVERIFY(ratings(page).isEmpty());
        clickLaidOut(olderButton(page));
        QTRY_COMPARE(ratings(page), QStringList{u"Voto di aprile"_s});
        QCOMPARE(labelTexts(page, u"olderYearSummaryLabel"_s),
                 QStringList{u"Media 3.0 / 5.0 · 1 valutazione"_s});
    }

    // A refresh of the list reads the window only: what was read on request stays shown, not read again.
    void refreshReadsOnlyTheWindow() {
        seed(u"parent fees"_s);
        ScreenHarness desk(*m_server, m_school->parent);
        auto* page = desk.show<QWidget>(this->page(u"parent fees"_s).build);
        QTRY_VERIFY(olderButton(page));
        clickLaidOut(olderButton(page));
        QTRY_COMPARE(fees(page).size(), 3);
        QCOMPARE(spanReads(), 1);
        clearLog();
        desk.container().invalidate(supabaseSchoolFeesProvider);
        QTRY_VERIFY(!desk.container().read(supabaseSchoolFeesProvider).isLoading());
        testsupport::settle(*m_server);
        QCOMPARE(fees(page).size(), 3);
        // The live list subscribes again to its window; the earlier year is not read again.
        QCOMPARE(spanReads(), 0);
    }
};

PIMBROOK_TEST_CLASS(OlderItemsTest)
#include "test_older_items.moc"
