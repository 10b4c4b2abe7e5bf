/*
 * Checks the demo records that MockDataService hands out against the shared Clock and against each
 * other. The children's dates are offsets from the Clock's current time. Children, parents,
 * classes and educators link by matching ids at the same list index. The tenant JSON parses into a
 * set-up SchoolTenant with defaults, and the remaining demo lists are empty. Tests that pin the
 * clock rely on cleanup to undo it before the next test function runs.
 */
#include "models/school_tenant.h"
#include "services/demo/demo_identity.h"
#include "services/demo/mock_data_service.h"
#include "test_registry.h"
#include "utils/clock.h"

#include <QTest>

using namespace Qt::StringLiterals;

class DemoRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls cleanup after every test function, so a time pinned with setNow or moved with
    // advance never carries into the next test.
    void cleanup() { Clock::reset(); }

    void childrenDatesFollowTheClock() {
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 15));
        Clock::setNow(now);
        const auto children = MockDataService::mockChildren();
        QCOMPARE(children.size(), 2);
        // The offsets are whole days in seconds: 2592000 is 30 days and 103680000 is 1200 days,
        // and the second child's 5184000 and 129600000 are 60 and 1500 days.
        QCOMPARE(children[0].registrationDate, now.addSecs(-2592000));
        QCOMPARE(children[0].childInfo.dateOfBirth, now.addSecs(-103680000));
        QCOMPARE(children[1].registrationDate, now.addSecs(-5184000));
        QCOMPARE(children[1].childInfo.dateOfBirth, now.addSecs(-129600000));
        QCOMPARE(MockDataService::mockChildren(), children); // equal while the clock stands

        // advance takes milliseconds here. 24 * 3600 * 1000 is one day, which the next check sees
        // as the registration date moving forward by 24 * 3600 seconds.
        Clock::advance(24 * 3600 * 1000);
        QCOMPARE(MockDataService::mockChildren()[0].registrationDate, now.addSecs(-2592000 + 24 * 3600));
    }

    void recordsLinkByTheirIds() {
        const auto classes = MockDataService::mockClasses();
        const auto children = MockDataService::mockChildren();
        const auto parents = MockDataService::mockParents();
        const auto educators = MockDataService::mockEducators();
        // Records pair by position: for both demo children, child i belongs to parent i and sits
        // in class i, and class i is the one assigned to educator i.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(children[i].parentId, parents[i].id);
            QCOMPARE(children[i].guardianIds, QStringList{parents[i].id});
            QCOMPARE(children[i].childInfo.lastName, parents[i].lastName);
            QCOMPARE(children[i].assignedClassId, std::optional<QString>(classes[i].id));
            QCOMPARE(educators[i].assignedClasses, QList<SchoolClass>{classes[i]});
            QCOMPARE(classes[i].schoolId, u"demo_school_123"_s);
        }
        // The parent profile must equal the first mock parent in full, while the educator profile
        // is checked only on id and e-mail.
        QCOMPARE(demo::demoUserProfile(UserRole::parent), parents.first());
        QCOMPARE(demo::demoUserProfile(UserRole::educator).id, educators.first().id);
        QCOMPARE(demo::demoUserProfile(UserRole::educator).email, educators.first().email);
        const auto pending = MockDataService::mockPendingUsers();
        QCOMPARE(pending.size(), 1);
        QVERIFY(!pending.first().isApproved);
    }

    void demoSchoolReadsAsSetUpWithDefaults() {
        const QJsonObject map = MockDataService::mockTenant();
        const SchoolTenant tenant = SchoolTenant::fromJson(map);
        QCOMPARE(tenant.id, u"demo_school_123"_s);
        QVERIFY(tenant.isSetupCompleted);
        QVERIFY(tenant.canteenEnabled);
        QCOMPARE(tenant.canteenBookingDeadline, std::nullopt);
        QCOMPARE(tenant.iban, std::nullopt);
        QCOMPARE(tenant.weeklySchedule, std::optional<WeeklySchedule>(WeeklySchedule::defaultSchedule()));
        // Ten keys pin the JSON's shape, so adding or dropping a key in the demo tenant fails this
        // line.
        QCOMPARE(map.keys().size(), 10);
    }

    void emptyDemoListsAreEmpty() {
        QVERIFY(MockDataService::mockFeedbacks().isEmpty());
        QVERIFY(MockDataService::mockTherapies().isEmpty());
        QVERIFY(MockDataService::mockAppointments().isEmpty());
        QVERIFY(MockDataService::mockSchoolCalendarEvents().isEmpty());
        QVERIFY(MockDataService::mockSchoolFees().isEmpty());
        QVERIFY(MockDataService::mockMenuPlans().isEmpty());
        QVERIFY(MockDataService::mockMenus().isEmpty());
        QVERIFY(MockDataService::mockSubmissions().isEmpty());
        QVERIFY(MockDataService::mockDocuments().isEmpty());
    }
};

PIMBROOK_TEST_CLASS(DemoRecordsTest)
#include "test_demo_records.moc"
