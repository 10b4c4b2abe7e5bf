// Many fees in one request, all or none, fees sent again after a send given up on, and the one-shot read of
// the fees due in a window, against the in-process server.

#include "frozen_front.h"
#include "server_test.h"
#include "services/data/insert_once.h"
#include "test_registry.h"

using namespace testsupport;

class FeeWritesTest : public ServerTest {
    Q_OBJECT

    SchoolFee fee(const QString& id, const QString& childId, const QDateTime& due) {
        SchoolFee f;
        f.id = id;
        f.childId = childId;
        f.description = u"Retta di Marzo "_s + id; // one fee per child, description and month
        f.amount = 270.5;
        f.dueDate = due;
        f.iban = u"IT60X0542811101000000123456"_s;
        return f;
    }
    QStringList storedIds(const QString& prefix) {
        QStringList ids;
        for (const auto& row : m_server->rows(u"school_fees"_s, u"id=like."_s + prefix + u"*"_s))
            ids.append(row.toObject().value(u"id"_s).toString());
        return sorted(ids);
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        signInAs(m_school->admin);
        clearLog();
    }
    void cleanup() { dropClient(); }

    void manyFeesInOneRequest() {
        const QList<SchoolFee> fees{
            fee(u"many_1"_s, m_school->anna, QDateTime(QDate(2025, 3, 5), QTime(0, 0))),
            fee(u"many_2"_s, m_school->bruno, QDateTime(QDate(2025, 3, 5), QTime(0, 0)))};
        await(service().insertSchoolFees(m_school->schoolId, fees));
        QCOMPARE(requests(u"POST"_s, u"school_fees"_s), 1);
        QCOMPARE(storedIds(u"many_"_s), (QStringList{u"many_1"_s, u"many_2"_s}));
        const QJsonArray stored = m_server->rows(u"school_fees"_s, u"id=eq.many_2"_s);
        QCOMPARE(SchoolFee::fromJson(stored.first().toObject()), fees.at(1));

        clearLog();
        await(service().insertSchoolFees(m_school->schoolId, {}));
        QCOMPARE(requests(u"POST"_s, u"school_fees"_s), 0);
    }

    void oneRefusedRowWritesNone_data() {
        QTest::addColumn<QString>("refused");
        QTest::newRow("an id already stored") << u"taken"_s;
        QTest::newRow("one id twice in the request") << u"twice"_s;
    }
    void oneRefusedRowWritesNone() {
        QFETCH(QString, refused);
        const QString tag = refused + u'_';
        const QDateTime due(QDate(2025, 3, 5), QTime(0, 0));
        await(service().insertSchoolFee(m_school->schoolId, fee(tag + u"held"_s, m_school->anna, due)));
        // The refused row comes last, after rows the backend could have written.
        QList<SchoolFee> fees{fee(tag + u"1"_s, m_school->anna, due),
                              fee(tag + u"2"_s, m_school->bruno, due)};
        fees.append(fee(refused == u"taken"_s ? tag + u"held"_s : tag + u"1"_s, m_school->bruno, due));
        QVERIFY(errorOf(service().insertSchoolFees(m_school->schoolId, fees)));
        QCOMPARE(storedIds(tag), QStringList{tag + u"held"_s});
    }

    // Fees sent while the server hangs, stored when it wakes, and sent again under the same ids with one
    // amount changed meanwhile and one fee added: all three count as this call's, the changed one holds
    // the new amount, and nothing is stored twice. A fee of another id for the same child, description
    // and month is still one held already.
    void feesSentAgainAfterAGiveUpCountAsIssued() {
        const QDateTime due(QDate(2025, 6, 5), QTime(0, 0));
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->admin);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        const SupabaseDataService hanging(*client);
        QList<SchoolFee> fees{fee(u"lost_1"_s, m_school->anna, due), fee(u"lost_2"_s, m_school->bruno, due)};
        front.freeze();
        std::exception_ptr lost;
        try {
            await(hanging.insertSchoolFeesOnce(m_school->schoolId, fees));
        } catch (...) {
            lost = std::current_exception();
        }
        QVERIFY(lost && isUnanswered(lost));
        front.wake();
        QTRY_COMPARE(storedIds(u"lost_"_s), (QStringList{u"lost_1"_s, u"lost_2"_s}));

        fees[0].amount = 280;
        fees.append(fee(u"lost_3"_s, m_school->anna, due));
        QCOMPARE(await(hanging.insertSchoolFeesOnce(m_school->schoolId, fees)), 3);
        QCOMPARE(storedIds(u"lost_"_s), (QStringList{u"lost_1"_s, u"lost_2"_s, u"lost_3"_s}));
        const QJsonArray first = m_server->rows(u"school_fees"_s, u"id=eq.lost_1"_s);
        QCOMPARE(first.first()[u"amount"_s].toDouble(), 280.0);

        SchoolFee again = fees.at(1);
        again.id = u"lost_2_again"_s;
        QCOMPARE(await(hanging.insertSchoolFeesOnce(m_school->schoolId, {again})), 0);
        QCOMPARE(storedIds(u"lost_"_s).size(), 3);
    }

    // Due on the window's days only, of the reader's school, whatever their state.
    void feesOfOneMonth() {
        const QString school = m_school->schoolId;
        SchoolFee confirmed =
            fee(u"month_in_confirmed"_s, m_school->anna, QDateTime(QDate(2025, 4, 30), QTime(23, 0)));
        confirmed.isPaidByParent = confirmed.isConfirmedByAdmin = true;
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{fee(u"month_before"_s, m_school->anna, QDateTime(QDate(2025, 3, 31), QTime(23, 59)))
                           .toInsertJson(school),
                       fee(u"month_first"_s, m_school->bruno, QDateTime(QDate(2025, 4, 1), QTime(0, 0)))
                           .toInsertJson(school),
                       confirmed.toInsertJson(school),
                       fee(u"month_after"_s, m_school->anna, QDateTime(QDate(2025, 5, 1), QTime(0, 0)))
                           .toInsertJson(school),
                       fee(u"month_other"_s, m_school->carlo, QDateTime(QDate(2025, 4, 10), QTime(0, 0)))
                           .toInsertJson(m_school->otherSchoolId)});
        const QList<SchoolFee> fees =
            await(service().getSchoolFees(school, DateWindow::month(QDate(2025, 4, 17))));
        QCOMPARE(sorted(idsOf(fees)), (QStringList{u"month_first"_s, u"month_in_confirmed"_s}));
        QCOMPARE(requests(u"GET"_s, u"school_fees"_s), 1);
    }
};

PIMBROOK_TEST_CLASS(FeeWritesTest)
#include "test_fee_writes.moc"
