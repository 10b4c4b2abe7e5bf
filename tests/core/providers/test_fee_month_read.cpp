// A month of fees read for itself (the fees page's older months): the fees of the school due on the
// window's days, the first and the last minute of the month included, earliest first.

#include "server_test.h"
#include "test_registry.h"

using namespace testsupport;

class FeeMonthReadTest : public ServerTest {
    Q_OBJECT

    static QJsonObject row(const QString& id, const QString& school, const QString& child,
                           const QString& due) {
        SchoolFee fee;
        fee.id = id;
        fee.childId = child;
        fee.description = u"Retta "_s + id; // one fee per child, description and month
        fee.amount = 270;
        fee.dueDate = QDateTime::fromString(due, Qt::ISODate);
        fee.iban = u"IT60X0542811101000000123456"_s;
        fee.isPaidByParent = true;
        fee.isConfirmedByAdmin = true;
        return fee.toInsertJson(school);
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{
                row(u"may_last"_s, m_school->schoolId, m_school->anna, u"2024-05-31T23:30:00"_s),
                row(u"june_last"_s, m_school->schoolId, m_school->bruno, u"2024-06-30T23:59:00"_s),
                row(u"june_first"_s, m_school->schoolId, m_school->anna, u"2024-06-01T00:00:00"_s),
                row(u"july_first"_s, m_school->schoolId, m_school->anna, u"2024-07-01T00:00:00"_s),
                row(u"june_other"_s, m_school->otherSchoolId, m_school->carlo, u"2024-06-10T00:00:00"_s)});
    }
    void init() { newClient(); }
    void cleanup() { dropClient(); }

    void monthOfFees() {
        signInAs(m_school->admin);
        const QList<SchoolFee> june =
            await(service().getSchoolFees(m_school->schoolId, DateWindow::month(QDate(2024, 6, 15))));
        QCOMPARE(idsOf(june), (QStringList{u"june_first"_s, u"june_last"_s}));
        QVERIFY(june.first().isConfirmedByAdmin);
    }
};

PIMBROOK_TEST_CLASS(FeeMonthReadTest)
#include "test_fee_month_read.moc"
