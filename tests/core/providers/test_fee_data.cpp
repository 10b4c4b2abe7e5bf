/*
 * Tests of fees, fee templates and fee automations against a test server. Fee rows are seeded once
 * for the class (two for this school, one for another), and each test gets a new client with the
 * clock on 5 March 2025 so the fee list's school year covers them. The fees provider is a live
 * stream: the Watched helper records each data emission, and the tests check that inserts, payment
 * updates and deletes reach it and that a refresh replaces the old subscription. Without a profile
 * or in demo mode the stream gives one empty list and opens no subscription. A payment update that
 * changes no row fails with the StaleWriteError message.
 */
#include "server_test.h"
#include "services/data/guarded_write.h"
#include "services/providers/fee_providers.h"
#include "settle.h"
#include "supabase/realtime_client.h"
#include "test_registry.h"

using namespace testsupport;

class FeeDataTest : public ServerTest {
    Q_OBJECT

    SchoolFee fee(const QString& id, const QString& childId, double amount) {
        // A fee due on 5 March 2025 at 9:30, inside the school year taken from the clock set in
        // init.
        SchoolFee f;
        f.id = id;
        f.childId = childId;
        f.description = u"Retta di marzo "_s + id; // one fee per child, description and month
        f.amount = amount;
        f.dueDate = QDateTime(QDate(2025, 3, 5), QTime(9, 30));
        f.iban = u"IT60X0542811101000000123456"_s;
        return f;
    }
    // The latest settled fee list, kept up to date by a listener.
    struct Watched {
        std::optional<QList<SchoolFee>> fees;
        int emissions = 0;
        QStringList ids() const { return fees ? sorted(idsOf(*fees)) : QStringList{u"<none>"_s}; }
    };
    void watchFees(Watched& watched) {
        // Only data emissions are recorded; any other state of the value is skipped.
        m_container->listen(supabaseSchoolFeesProvider, this, [&watched](const auto& v) {
            if (!v.isData()) return;
            watched.fees = v.value();
            ++watched.emissions;
        });
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        // Seeded once for the whole class: this school's fees for two children, and one fee of
        // another school that must never appear in this school's lists.
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{fee(u"fee_anna"_s, m_school->anna, 270).toInsertJson(m_school->schoolId),
                       fee(u"fee_bruno"_s, m_school->bruno, 250).toInsertJson(m_school->schoolId),
                       fee(u"fee_carlo"_s, m_school->carlo, 300).toInsertJson(m_school->otherSchoolId)});
    }
    void init() {
        newClient();
        // The fees fall due in March 2025: the list's school year is taken from that day.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    void cleanup() { dropClient(); }

    void feeStreamFollowsInsertUpdateAndDelete() {
        signInAs(m_school->admin);
        Watched watched;
        watchFees(watched);
        // QTRY_COMPARE waits for the first emission, which lacks the other school's fee.
        QTRY_COMPARE(watched.ids(), (QStringList{u"fee_anna"_s, u"fee_bruno"_s}));
        const auto anna = std::find_if(watched.fees->cbegin(), watched.fees->cend(),
                                       [](const SchoolFee& f) { return f.id == u"fee_anna"_s; });
        QCOMPARE(anna->amount, 270.0);
        QCOMPARE(anna->dueDate, QDateTime(QDate(2025, 3, 5), QTime(9, 30)));

        await(service().insertSchoolFee(m_school->schoolId, fee(u"fee_new"_s, m_school->bruno, 99.5)));
        QTRY_COMPARE(watched.ids(), (QStringList{u"fee_anna"_s, u"fee_bruno"_s, u"fee_new"_s}));

        // Confirming a fee with a receipt has to reach the stream with both fields set.
        await(service().updateSchoolFeePayment(
            u"fee_new"_s, {.isConfirmedByAdmin = true, .receiptPath = u"https://example.test/f.pdf"_s}));
        auto isConfirmed = [&watched] {
            for (const auto& f : *watched.fees)
                if (f.id == u"fee_new"_s) return f.isConfirmedByAdmin && f.receiptPath.has_value();
            return false;
        };
        QTRY_VERIFY(isConfirmed());

        await(service().deleteSchoolFee(u"fee_new"_s));
        QTRY_COMPARE(watched.ids(), (QStringList{u"fee_anna"_s, u"fee_bruno"_s}));

        // A refresh subscribes again and delivers the current set.
        const int before = watched.emissions;
        // Invalidating recomputes the provider, which emits the current set again.
        m_container->invalidate(supabaseSchoolFeesProvider);
        QTRY_VERIFY(watched.emissions > before);
        QCOMPARE(watched.ids(), (QStringList{u"fee_anna"_s, u"fee_bruno"_s}));
        QTRY_COMPARE(m_client->realtime().channels().size(), 1); // the old subscription is gone
    }

    // Two starting states: signed out, so there is no profile, and demo mode after signing in.
    void feeStreamWithoutProfileOrInDemoModeIsOneEmptyList_data() {
        QTest::addColumn<bool>("demo");
        QTest::newRow("signed out") << false;
        QTest::newRow("demo mode") << true;
    }
    void feeStreamWithoutProfileOrInDemoModeIsOneEmptyList() {
        QFETCH(bool, demo);
        if (demo) {
            signInAs(m_school->admin); // a session does not matter in demo mode
            m_container->setState(isDemoModeProvider, true);
            m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::admin));
        }
        Watched watched;
        watchFees(watched);
        QTRY_VERIFY(watched.fees.has_value());
        QVERIFY(watched.fees->isEmpty());
        // The profile exists only in demo mode, yet the list is empty in both cases.
        QCOMPARE(value(currentUserProfileProvider).has_value(), demo);
        testsupport::letNothingHappen();
        // After the pause the list is still the one empty list, with no later emission filling it.
        QVERIFY(watched.fees->isEmpty());
        QVERIFY(m_client->realtime().channels().isEmpty()); // no subscription was opened
    }

    // A parent's payment declaration sets is_paid_by_parent on their child's fee and leaves the
    // admin confirmation false.
    void parentDeclaresOwnFeePaid() {
        signInAs(m_school->parent);
        await(service().updateSchoolFeePayment(u"fee_anna"_s, {.isPaidByParent = true}));
        const QJsonArray stored = m_server->rows(u"school_fees"_s, u"id=eq.fee_anna"_s);
        QVERIFY(stored.first()[u"is_paid_by_parent"_s].toBool());
        QVERIFY(!stored.first()[u"is_confirmed_by_admin"_s].toBool());
    }

    // In each row the update reaches no row: the id is missing, the fee belongs to another family
    // or school, or the user is an educator, who sees no fees. Each must fail instead of passing
    // silently.
    void paymentUpdateThatChangesNoRowFails_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("feeId");
        QTest::newRow("no such fee") << u"admin"_s << u"fee_missing"_s;
        QTest::newRow("another family's fee") << u"parent"_s << u"fee_bruno"_s;
        QTest::newRow("another school's fee") << u"admin"_s << u"fee_carlo"_s;
        QTest::newRow("educators see no fees") << u"educator"_s << u"fee_anna"_s;
    }
    void paymentUpdateThatChangesNoRowFails() {
        QFETCH(QString, user);
        QFETCH(QString, feeId);
        signInAs(user == u"admin"_s    ? m_school->admin
                 : user == u"parent"_s ? m_school->parent
                                       : m_school->educator);
        const std::exception_ptr error =
            errorOf(service().updateSchoolFeePayment(feeId, {.isPaidByParent = true}));
        QCOMPARE(messageOf(error), StaleWriteError::message());
        // fee_bruno, the row the parent case targets, is still unpaid after the failed update.
        QVERIFY(
            !m_server->rows(u"school_fees"_s, u"id=eq.fee_bruno"_s).first()[u"is_paid_by_parent"_s].toBool());
    }

    // A payment update with no field set sends no PATCH at all, so it completes without error even
    // for a missing fee.
    void paymentUpdateWithNothingGivenSendsNothing() {
        signInAs(m_school->admin);
        clearLog();
        await(service().updateSchoolFeePayment(u"fee_missing"_s, {}));
        QCOMPARE(requests(u"PATCH"_s, u"school_fees"_s), 0);
    }

    // Templates and automations are each created, read back with the id the backend assigned,
    // updated and deleted. Along the way the providers are checked to match the service reads.
    void templatesAndAutomations() {
        signInAs(m_school->admin);
        FeeTemplate monthly{QString(), m_school->schoolId, u"Retta mensile"_s, 270, u"Retta di {Mese}"_s, 1,
                            10};
        await(service().addFeeTemplate(monthly));
        QList<FeeTemplate> templates = await(service().getFeeTemplates(m_school->schoolId));
        QCOMPARE(templates.size(), 1);
        QVERIFY(!templates.first().id.isEmpty()); // assigned by the backend
        monthly.id = templates.first().id;
        QCOMPARE(templates.first(), monthly);

        monthly.amount = 280;
        await(service().updateFeeTemplate(monthly));
        QCOMPARE(await(service().getFeeTemplates(m_school->schoolId)).first().amount, 280.0);

        FeeAutomation automation{QString(), m_school->schoolId, m_school->anna, monthly.id};
        await(service().upsertFeeAutomation(automation)); // no id: inserted
        QList<FeeAutomation> automations = await(service().getFeeAutomations(m_school->schoolId));
        QCOMPARE(automations.size(), 1);
        automation.id = automations.first().id;
        automation.childId = m_school->bruno;
        await(service().upsertFeeAutomation(automation)); // with its id: that row updated
        automations = await(service().getFeeAutomations(m_school->schoolId));
        // The upsert with an id changed the existing row, so there is still exactly one
        // automation, now for the other child.
        QCOMPARE(automations, QList<FeeAutomation>{automation});
        QCOMPARE(value(supabaseFeeAutomationsProvider), automations);
        QCOMPARE(value(supabaseFeeTemplatesProvider), QList<FeeTemplate>{monthly});

        await(service().deleteFeeAutomation(automation.id));
        await(service().deleteFeeTemplate(monthly.id));
        // Both tables are empty again once the automation and then the template are deleted.
        QVERIFY(await(service().getFeeAutomations(m_school->schoolId)).isEmpty());
        QVERIFY(await(service().getFeeTemplates(m_school->schoolId)).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(FeeDataTest)
#include "test_fee_data.moc"
