// Meeting requests and therapy sessions: which educator tab holds a request, which requests a parent's page
// keeps for one child, what a card offers by state, and the request and session rows the pages write.

#include "record_ids.h"
#include "services/rules/meeting_requests.h"
#include "services/rules/therapy_sessions.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::idsOf;

namespace {

// Only the id, status and child name are set; every other request field keeps its default.
AppointmentRequest request(const QString& id, AppointmentStatus status, const QString& childName = {}) {
    AppointmentRequest r;
    r.id = id;
    r.status = status;
    r.childName = childName;
    return r;
}

// Sets the id, the name parts and the therapy flag, which is the input therapyChildren filters on.
ChildProfile meetingChild(const QString& id, const QString& first, const QString& last,
                          bool therapy = false) {
    ChildProfile c;
    c.id = id;
    c.childInfo.firstName = first;
    c.childInfo.lastName = last;
    c.childInfo.requiresTherapy = therapy;
    return c;
}

} // namespace

class MeetingRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each tab keeps its requests in input order; canceled requests appear in none of the three
    // tabs.
    void tabsPartitionByStatusAndDropCanceled() {
        const QList<AppointmentRequest> requests{
            request(u"p1"_s, AppointmentStatus::pending), request(u"c1"_s, AppointmentStatus::confirmed),
            request(u"x1"_s, AppointmentStatus::canceled), request(u"r1"_s, AppointmentStatus::rejected),
            request(u"p2"_s, AppointmentStatus::pending)};
        QCOMPARE(idsOf(meetings::requestsOfTab(requests, meetings::RequestTab::pending)),
                 (QStringList{u"p1"_s, u"p2"_s}));
        QCOMPARE(idsOf(meetings::requestsOfTab(requests, meetings::RequestTab::confirmed)),
                 QStringList{u"c1"_s});
        QCOMPARE(idsOf(meetings::requestsOfTab(requests, meetings::RequestTab::rejected)),
                 QStringList{u"r1"_s});
    }

    // The stored child name must equal "first last" exactly and case-sensitively. Trailing
    // whitespace on the last name is ignored, and a missing last name means the first name alone
    // is compared.
    void requestsOfOneChild_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same name") << u"Anna Rossi"_s << u"Anna"_s << u"Rossi"_s << true;
        QTest::newRow("sibling") << u"Bruno Rossi"_s << u"Anna"_s << u"Rossi"_s << false;
        QTest::newRow("first name only") << u"Anna"_s << u"Anna"_s << u"Rossi"_s << false;
        QTest::newRow("case differs") << u"anna rossi"_s << u"Anna"_s << u"Rossi"_s << false;
        // A blank typed after a name must not hide the child's own requests.
        QTest::newRow("blank after the last name") << u"Anna Rossi"_s << u"Anna"_s << u"Rossi "_s << true;
        // With a null last name the compared name is just the first name, so "Anna" matches.
        QTest::newRow("no last name") << u"Anna"_s << u"Anna"_s << QString() << true;
    }
    void requestsOfOneChild() {
        QFETCH(QString, stored);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, kept);
        const QList<AppointmentRequest> requests{request(u"a"_s, AppointmentStatus::pending, stored)};
        QCOMPARE(meetings::requestsForChild(requests, meetingChild(u"k"_s, first, last)).size(),
                 kept ? 1 : 0);
        // Without a child (nullopt) no filter is applied and every request is kept.
        QCOMPARE(meetings::requestsForChild(requests, std::nullopt).size(), 1);
    }

    // Only pending and confirmed requests show a time and may be canceled by the parent.
    void cardOffersByStatus_data() {
        QTest::addColumn<AppointmentStatus>("status");
        QTest::addColumn<bool>("showsTime");
        QTest::addColumn<bool>("cancellable");
        QTest::newRow("pending with a time") << AppointmentStatus::pending << true << true;
        QTest::newRow("confirmed") << AppointmentStatus::confirmed << true << true;
        QTest::newRow("rejected") << AppointmentStatus::rejected << false << false;
        QTest::newRow("canceled") << AppointmentStatus::canceled << false << false;
    }
    void cardOffersByStatus() {
        QFETCH(AppointmentStatus, status);
        QFETCH(bool, showsTime);
        QFETCH(bool, cancellable);
        AppointmentRequest r = request(u"a"_s, status);
        r.scheduledDateTime = QDateTime(QDate(2026, 3, 5), QTime(16, 30));
        QCOMPARE(meetings::showsMeetingTime(r), showsTime);
        QCOMPARE(meetings::parentMayCancel(r), cancellable);
        // Once the scheduled time is cleared, no status shows a time, so a time is needed as well
        // as a suitable status.
        r.scheduledDateTime.reset();
        QVERIFY(!meetings::showsMeetingTime(r));
        // Format: abbreviated Italian weekday, unpadded day, full month name, year, then " - " and
        // the time as HH:mm.
        QCOMPARE(meetings::meetingTimeText(QDateTime(QDate(2026, 3, 5), QTime(16, 30))),
                 u"gio 5 marzo 2026 - 16:30"_s);
    }

    void newRequestNamesTheChildAndTrims() {
        AppUser parent;
        parent.id = u"u1"_s;
        parent.schoolId = u"s1"_s;
        parent.firstName = u"Maria"_s;
        // The empty last name checks that the parent name has no trailing space.
        parent.lastName = QString();
        const EducatorProfile educator{.id = u"e1"_s, .name = u"Luca Bianchi"_s};
        const QList<ChildProfile> children{meetingChild(u"k1"_s, u"Anna"_s, u"Rossi"_s),
                                           meetingChild(u"k2"_s, u"Bruno"_s, u"Rossi"_s)};
        // The chosen child gives "first last" from its own profile.
        QCOMPARE(meetings::requestChildName(meetingChild(u"k2"_s, u"Bruno"_s, u"Rossi"_s), children),
                 u"Bruno Rossi"_s);
        // Without a chosen child the first child in the list supplies the name.
        QCOMPARE(meetings::requestChildName(std::nullopt, children), u"Anna Rossi"_s);
        // With no chosen child and no children, a fixed placeholder name is used.
        QCOMPARE(meetings::requestChildName(std::nullopt, {}), u"Bambino"_s);

        const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
        const AppointmentRequest r =
            meetings::newRequest(parent, educator, u"Anna Rossi"_s, u"  orari \n"_s, now);
        QCOMPARE(r.parentName, u"Maria"_s);
        // The note is trimmed of surrounding spaces and line breaks.
        QCOMPARE(r.note, u"orari"_s);
        QCOMPARE(r.status, AppointmentStatus::pending);
        // The id is "app_" followed by the millisecond epoch value of the moment passed in.
        QCOMPARE(r.id, u"app_"_s + QString::number(now.toMSecsSinceEpoch()));
        const QJsonObject row = r.toInsertJson();
        QCOMPARE(row.value(u"educator_id"_s).toString(), u"e1"_s);
        QCOMPARE(row.value(u"educator_name"_s).toString(), u"Luca Bianchi"_s);
        QCOMPARE(row.value(u"child_name"_s).toString(), u"Anna Rossi"_s);
        // The insert row carries the educator and child names but no id field.
        QVERIFY(!row.contains(u"id"_s));
    }

    // newSession takes the chosen date and time, the child and blank notes. therapyChildren keeps
    // only the children whose requiresTherapy flag is set.
    void newSessionOnTheChosenMinute() {
        const ChildProfile anna = meetingChild(u"k1"_s, u"Anna"_s, u"Rossi"_s, true);
        const TherapyAppointment session = therapy::newSession(
            u"s1"_s, anna, QDate(2026, 3, 5), QTime(8, 15, 42), u"   "_s, QDateTime::currentDateTime());
        // The seconds are dropped: 08:15:42 is stored as 08:15.
        QCOMPARE(session.scheduledDateTime, QDateTime(QDate(2026, 3, 5), QTime(8, 15)));
        // Notes that are only whitespace become an empty string.
        QCOMPARE(session.notes, QString());
        QCOMPARE(session.childName, u"Anna Rossi"_s);
        QCOMPARE(session.status, TherapyStatus::scheduled);

        const QList<ChildProfile> children{anna, meetingChild(u"k2"_s, u"Bruno"_s, u"Rossi"_s)};
        QCOMPARE(idsOf(therapy::therapyChildren(children)), QStringList{u"k1"_s});
    }
};

PIMBROOK_TEST_CLASS(MeetingRulesTest)
#include "test_meeting_rules.moc"
