// New rows made by a form, sent while the office PC hangs, given up on, stored when the server wakes, and
// sent again under the same id: as they were, or changed since. A child is brought to the new values; a
// feedback nobody may change stays as it arrived and the second send says so. A family registering
// itself, whose child was stored after its write got no answer, finishes with one child.

#include "frozen_front.h"
#include "models/school_feedback.h"
#include "refusing_front.h"
#include "services/data/family_registration.h"
#include "services/data/insert_once.h"
#include "services/data/insert_once_kept.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "test_registry.h"
#include "two_clients.h"

#include <QJsonArray>

using namespace testsupport;

class SentOnceTest : public TwoClientsTest {
    Q_OBJECT

    // What the second send is and what it stores.
    QCoro::Task<> send(const SupabaseDataService& data, const QString& kind, const QString& id,
                       const QString& text) {
        if (kind == u"feedback"_s) {
            SchoolFeedback feedback;
            feedback.id = id;
            feedback.schoolId = m_school->schoolId;
            feedback.userId = m_school->parent.id;
            feedback.userName = u"Maria Rossi"_s;
            feedback.userRole = u"GENITORE"_s;
            feedback.rating = 4;
            feedback.comment = text;
            return data.submitSchoolFeedback(feedback);
        }
        ChildProfile child;
        child.id = id;
        child.parentId = m_school->parent.id;
        child.guardianIds = {m_school->parent.id};
        child.childInfo.firstName = text;
        child.childInfo.lastName = u"Rossi"_s;
        child.childInfo.dateOfBirth = QDateTime(QDate(2023, 5, 2), QTime(0, 0));
        return data.addChild(child, m_school->schoolId);
    }
    QString storedText(const QString& kind, const QString& id) {
        const QJsonObject stored = row(kind == u"feedback"_s ? u"school_feedbacks"_s : u"children"_s, id);
        return stored.value(kind == u"feedback"_s ? u"comment"_s : u"first_name"_s).toString();
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void cleanup() { dropClients(); }

    void sentAgainAfterAHang_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("byOffice"); // else by the parent
        QTest::addColumn<QString>("again"); // what the second send holds
        QTest::addColumn<bool>("sentBefore");
        QTest::addColumn<QString>("kept");
        QTest::newRow("feedback as it was") << u"feedback"_s << false << u"Prima"_s << false << u"Prima"_s;
        QTest::newRow("feedback changed") << u"feedback"_s << false << u"Dopo"_s << true << u"Prima"_s;
        QTest::newRow("child by the parent as it was")
            << u"child"_s << false << u"Prima"_s << false << u"Prima"_s;
        QTest::newRow("child by the parent changed")
            << u"child"_s << false << u"Dopo"_s << false << u"Dopo"_s;
        QTest::newRow("child by the office changed") << u"child"_s << true << u"Dopo"_s << false << u"Dopo"_s;
    }
    void sentAgainAfterAHang() {
        QFETCH(QString, kind);
        QFETCH(bool, byOffice);
        QFETCH(QString, again);
        QFETCH(bool, sentBefore);
        QFETCH(QString, kept);
        const QString id = u"once_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        FrozenFront front(*m_server);
        auto client = front.client(byOffice ? m_school->admin : m_school->parent);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        const SupabaseDataService data(*client);
        front.freeze();
        const std::exception_ptr lost = errorOf(send(data, kind, id, u"Prima"_s));
        QVERIFY(lost && isUnanswered(lost));
        front.wake();
        QTRY_COMPARE(storedText(kind, id), u"Prima"_s);

        const std::exception_ptr answer = errorOf(send(data, kind, id, again));
        QCOMPARE(isSentBefore(answer), sentBefore);
        if (!sentBefore) QVERIFY(!answer);
        QCOMPARE(storedText(kind, id), kept);
        const QString table = kind == u"feedback"_s ? u"school_feedbacks"_s : u"children"_s;
        QCOMPARE(m_server->rows(table, u"id=eq."_s + id).size(), 1);
    }

    // An id nobody's lost send holds, taken by another row: the backend's duplicate, never "sent before".
    void anotherRowUnderTheIdIsADuplicate() {
        newClient();
        signInAs(m_school->parent);
        await(send(service(), u"feedback"_s, u"fb_taken"_s, u"Mia"_s));
        newClient();
        signInAs(m_school->parent);
        const std::exception_ptr answer = errorOf(send(service(), u"feedback"_s, u"fb_taken"_s, u"Altra"_s));
        QVERIFY(answer && !isSentBefore(answer));
        QCOMPARE(storedText(u"feedback"_s, u"fb_taken"_s), u"Mia"_s);
    }

    // Signed out, nobody reads the child back: the backend's refusal of a second child for the new family,
    // after a write that got no answer, is that write stored.
    void registrationsChildGivenUpOnIsWrittenOnce() {
        FamilyRegistrationRequest request;
        request.schoolId = m_school->schoolId;
        request.first = {.documentId = u"CI1"_s,
                         .email = u"ugo.retry@famiglia.it"_s,
                         .firstName = u"Lia"_s,
                         .lastName = u"Retry"_s,
                         .password = u"segreta1"_s,
                         .phone = u"333"_s};
        request.child.firstName = u"Ugo"_s;
        request.child.lastName = u"Retry"_s;
        request.child.dateOfBirth = QDateTime(QDate(2023, 5, 2), QTime(0, 0));
        const auto state = std::make_shared<FamilyRegistration>();
        const auto children = [&] {
            const std::optional<QString> parent = state->accountFor(request.first.email);
            return parent ? m_server->rows(u"children"_s, u"parent_id=eq."_s + *parent).size() : -1;
        };

        // First the child's write is refused: the account stays this registration's.
        RefusingFront refusing(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/children"_s);
        });
        auto signedOut = refusing.client();
        QVERIFY(errorOf(FamilyRegistration::run(state, SupabaseAuthService(*signedOut),
                                                SupabaseDataService(*signedOut), request)));
        QCOMPARE(children(), 0);

        FrozenFront front(*m_server);
        auto hanging = front.client();
        hanging->setRequestTimeout(std::chrono::milliseconds(400));
        front.freeze();
        const std::exception_ptr lost = errorOf(FamilyRegistration::run(
            state, SupabaseAuthService(*hanging), SupabaseDataService(*hanging), request));
        QVERIFY(lost && isUnanswered(lost));
        front.wake();
        QTRY_COMPARE(children(), 1);

        await(FamilyRegistration::run(state, SupabaseAuthService(*hanging), SupabaseDataService(*hanging),
                                      request));
        QVERIFY(state->isChildWritten());
        QCOMPARE(children(), 1);
    }
};

PIMBROOK_TEST_CLASS(SentOnceTest)
#include "test_sent_once.moc"
