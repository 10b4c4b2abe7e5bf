// What each list of the minute's refresh holds once a school has years of rows: what someone still has to
// act on, whatever its age, and otherwise only the recent or current school year's rows; and the request
// each provider sends for it.
//
// Today is 2025-03-05: the school year began on 2024-09-01, a month ago is 2025-02-05, this month began on
// 2025-03-01.

#include "refusing_front.h"
#include "server_test.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/fee_providers.h"
#include "services/providers/school_data_refresh.h"
#include "services/providers/therapy_providers.h"
#include "settle.h"
#include "test_registry.h"

#include <QMap>
#include <QScopeGuard>

using namespace testsupport;

namespace {

// Every seeded date and every date in the expected queries is placed relative to this instant.
// init passes it to Clock::setNow before each test function, and eachProviderSendsItsWindow passes
// it again after rebuilding the container, so moving it shifts every expectation below.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0));

// Tables whose ids must be UUIDs: a readable name stands for each.
QString uuidOf(int n) {
    // The number fills the last group as 12 decimal digits padded with zeros. For example, 7 gives
    // a last group of 000000000007, so ids stay distinct and well formed up to 12 digits.
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0'));
}
// The map goes from generated id to readable name and is shared by every function of the test
// binary. Entries are only ever added, never removed.
QMap<QString, QString>& names() {
    static QMap<QString, QString> byUuid;
    return byUuid;
}
// The new id comes from the map's current size plus one, so the first call gives uuidOf(1) and the
// second uuidOf(2). Calling it again with a name already used gives a second, different id for
// that name.
QString uuidNamed(const QString& name) {
    const QString id = uuidOf(int(names().size()) + 1);
    names().insert(id, name);
    return id;
}
// Ids made by uuidNamed are turned back into their names. Ids seeded directly as readable text,
// such as fee or note ids, have no entry and are returned as they are. The result is sorted so the
// comparison does not depend on the order the server returns.
template <typename List> QStringList namesOf(const List& records) {
    QStringList out;
    for (const QString& id : idsOf(records))
        out.append(names().value(id, id));
    return sorted(out);
}

// Each fee belongs to child_anna with the same amount, and its id also serves as its description.
// Only the school varies, so one row can be placed in another school.
QJsonObject fee(const QString& id, const QString& school, const QString& due, bool paid, bool confirmed) {
    return {
        {u"id"_s, id},          {u"school_id"_s, school},          {u"child_id"_s, u"child_anna"_s},
        {u"description"_s, id}, {u"iban"_s, u"IT60X0542811101"_s}, {u"amount"_s, 270},
        {u"due_date"_s, due},   {u"is_paid_by_parent"_s, paid},    {u"is_confirmed_by_admin"_s, confirmed}};
}
// The school is fixed; the child varies, so both the school's list and one child's list can be
// checked against the same rows.
QJsonObject note(const QString& id, const QString& child, const QString& added, bool brought, bool resolved) {
    return {{u"id"_s, id},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"child_id"_s, child},
            {u"educator_id"_s, u"edu"_s},
            {u"note"_s, u"Pannolini"_s},
            {u"date_added"_s, added},
            {u"is_brought_by_parent"_s, brought},
            {u"is_resolved"_s, resolved}};
}
// The id doubles as the title, so the readable name stays visible in the row.
QJsonObject announcement(const QString& id, const QString& date) {
    return {{u"id"_s, id},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"title"_s, id},
            {u"content"_s, u"Avviso"_s},
            {u"date"_s, date}};
}
// The public URL is built from the id, so each document gets its own file path.
QJsonObject document(const QString& id, const QString& uploaded, bool asksForACopy) {
    return {{u"id"_s, id},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"title"_s, id},
            {u"file_type"_s, u"pdf"_s},
            {u"url"_s, u"http://127.0.0.1/storage/v1/object/public/school_documents/"_s + id + u".pdf"_s},
            {u"upload_date"_s, uploaded},
            {u"requires_submission"_s, asksForACopy}};
}
// The id is generated, so each session name must be unique to come back out of namesOf. The status
// is a QJsonValue so that a null status could be seeded.
QJsonObject session(const QString& name, const QString& when, const QJsonValue& status) {
    return {{u"id"_s, uuidNamed(name)},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"child_id"_s, u"child_anna"_s},
            {u"scheduled_date_time"_s, when},
            {u"status"_s, status}};
}
// The scheduled time defaults to null. Among the seeded requests, only confirmed_for_next_week
// gets one.
QJsonObject meeting(const QString& name, const QString& parent, const QString& created, const QString& status,
                    const QJsonValue& when = QJsonValue::Null) {
    return {{u"id"_s, uuidNamed(name)},      {u"school_id"_s, u"school_girasoli"_s},
            {u"parent_id"_s, parent},        {u"educator_id"_s, u"edu"_s},
            {u"status"_s, status},           {u"created_at"_s, created},
            {u"scheduled_date_time"_s, when}};
}
// Only the creation time varies, and that is the field the feedback window is based on.
QJsonObject feedback(const QString& name, const QString& created) {
    return {{u"id"_s, uuidNamed(name)},        {u"school_id"_s, u"school_girasoli"_s}, {u"user_id"_s, u"u"_s},
            {u"user_name"_s, u"Anna Rossi"_s}, {u"user_role"_s, u"GENITORE"_s},        {u"rating"_s, 5},
            {u"created_at"_s, created}};
}
// end_date defaults to null, which makes a single-day closure. A closure with an end date can
// reach into the window even though it starts before it.
QJsonObject exception(const QString& id, const QString& date, const QJsonValue& endDate = QJsonValue::Null) {
    return {{u"id"_s, id},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"date"_s, date},
            {u"end_date"_s, endDate},
            {u"type"_s, u"closure"_s},
            {u"description"_s, id}};
}
// A dated menu carries only its day, which is the field the menu window filters on.
QJsonObject menu(const QString& id, const QString& date) {
    return {{u"id"_s, id}, {u"school_id"_s, u"school_girasoli"_s}, {u"date"_s, date}};
}
// A plan covers from valid_from through valid_until. Its window is based on valid_until, so a plan
// that starts earlier but ends inside the school year still counts.
QJsonObject plan(const QString& id, const QString& from, const QString& until) {
    return {{u"id"_s, id},
            {u"school_id"_s, u"school_girasoli"_s},
            {u"valid_from"_s, from},
            {u"valid_until"_s, until}};
}

} // namespace

// Every test function shares one server seeded once in initTestCase. Each function gets a fresh
// client through init and cleanup.
class ListWindowsTest : public ServerTest {
    Q_OBJECT

    // What a list provider holds once it has settled, by readable names.
    QStringList held(const QString& list) {
        // Fees are collected through a listener rather than value(), and empty data values are
        // skipped, so the result reflects the first non-empty load.
        if (list == u"fees"_s) {
            // The storage is shared with the listener because the listener stays registered on
            // this object after held returns and may still write to it.
            auto fees = std::make_shared<std::optional<QList<SchoolFee>>>();
            m_container->listen(supabaseSchoolFeesProvider, this, [fees](const auto& v) {
                if (v.isData() && !v.value().isEmpty()) *fees = v.value();
            });
            // On timeout a marker comes back instead of a list, so the QCOMPARE fails with a
            // readable difference rather than dereferencing an empty optional.
            if (!QTest::qWaitFor([&] { return fees->has_value(); }, 5000)) return {u"<no fees>"_s};
            return namesOf(**fees);
        }
        // The locker lists take the profile as it stands: wait for the read made once it is known.
        if (list == u"lockerNotes"_s) {
            (void)QTest::qWaitFor([&] { return !value(supabaseLockerNotesProvider).isEmpty(); }, 5000);
            // The wait's result is ignored: after five seconds whatever the provider holds, even
            // an empty list, is compared.
            return namesOf(value(supabaseLockerNotesProvider));
        }
        // The provider is a family keyed by child id. The same key is used here for waiting and
        // for reading.
        if (list == u"childLockerNotes(anna)"_s) {
            const auto& annas = supabaseChildLockerNotesProvider(m_school->anna);
            (void)QTest::qWaitFor([&] { return !value(annas).isEmpty(); }, 5000);
            return namesOf(value(annas));
        }
        // Unlike fees, the locker lists and the calendar, these lists are read through value()
        // with no wait here.
        if (list == u"announcements"_s) return namesOf(value(supabaseAnnouncementsProvider));
        if (list == u"documents"_s) return namesOf(value(supabaseSchoolDocumentsProvider));
        if (list == u"therapySessions"_s) return namesOf(value(supabaseTherapyAppointmentsProvider));
        if (list == u"childTherapies(anna)"_s)
            return namesOf(value(supabaseChildTherapiesProvider(m_school->anna)));
        if (list == u"parentTherapies"_s) return namesOf(value(supabaseParentTherapiesProvider));
        if (list == u"requests"_s) return namesOf(value(supabaseAppointmentRequestsProvider));
        if (list == u"parentRequests"_s) return namesOf(value(supabaseParentAppointmentsProvider));
        if (list == u"feedbacks"_s) return namesOf(value(supabaseFeedbacksProvider));
        // If the calendar stays empty, a marker comes back so the mismatch shows up in the
        // comparison.
        if (list == u"calendar"_s) {
            // It takes the profile as it stands: wait for the read made once the profile is known.
            if (!QTest::qWaitFor([&] { return !value(supabaseSchoolCalendarProvider).isEmpty(); }, 5000))
                return {u"<no exceptions>"_s};
            return namesOf(value(supabaseSchoolCalendarProvider));
        }
        if (list == u"canteenMenus"_s) return namesOf(value(supabaseCanteenMenusProvider));
        if (list == u"menuPlans"_s) return namesOf(value(supabaseMenuPlansProvider));
        // An unknown name aborts the whole test binary, so a misspelt list in a data row stops the
        // run instead of failing only that row.
        qFatal("unknown list %s", qPrintable(list));
    }

    // Any role other than parent or educator, including a misspelt one, signs in as the
    // administrator.
    const SeededUser& userNamed(const QString& role) const {
        return role == u"parent"_s     ? m_school->parent
               : role == u"educator"_s ? m_school->educator
                                       : m_school->admin;
    }

private Q_SLOTS:
    // The rows are seeded once for every test function. liveFeesFollowTheWindow puts the fee rows
    // back after changing them.
    void initTestCase() {
        startServer();
        const QString s = m_school->schoolId, parent = m_school->parent.id;
        // Traced against the admin's fee list: unpaid_two_years_ago and paid_unchecked_last_year
        // stay because they are unconfirmed. confirmed_last_year, due an hour before 2024-09-01,
        // drops out. confirmed_this_year, due exactly at the year's start, stays, so the bound is
        // inclusive. other_school_unpaid drops out because of the school filter.
        m_server->seed(
            u"school_fees"_s,
            QJsonArray{fee(u"unpaid_two_years_ago"_s, s, u"2023-10-05T00:00:00"_s, false, false),
                       fee(u"paid_unchecked_last_year"_s, s, u"2024-06-05T00:00:00"_s, true, false),
                       fee(u"confirmed_last_year"_s, s, u"2024-08-31T23:00:00"_s, true, true),
                       fee(u"confirmed_this_year"_s, s, u"2024-09-01T00:00:00"_s, true, true),
                       fee(u"other_school_unpaid"_s, m_school->otherSchoolId, u"2025-03-05T00:00:00"_s, false,
                           false)});
        // resolved_in_january, added one minute before 2025-02-05, drops out.
        // resolved_a_month_ago, added exactly then, stays. brought_last_year stays because being
        // brought does not resolve a note. Anna's list also drops Bruno's two notes.
        m_server->seed(
            u"locker_notes"_s,
            QJsonArray{note(u"open_last_year"_s, m_school->anna, u"2024-01-10T08:00:00"_s, false, false),
                       note(u"brought_last_year"_s, m_school->bruno, u"2024-02-10T08:00:00"_s, true, false),
                       note(u"resolved_in_january"_s, m_school->anna, u"2025-02-04T23:59:00"_s, true, true),
                       note(u"resolved_a_month_ago"_s, m_school->anna, u"2025-02-05T00:00:00"_s, false, true),
                       note(u"open_bruno"_s, m_school->bruno, u"2025-03-04T08:00:00"_s, false, false)});
        // The two rows straddle the school year's start, 18:00 the evening before and 08:00 on the
        // day, so only this_year passes the date bound.
        m_server->seed(u"announcements"_s,
                       QJsonArray{announcement(u"last_year"_s, u"2024-08-31T18:00:00"_s),
                                  announcement(u"this_year"_s, u"2024-09-01T08:00:00"_s)});
        // last_year neither falls in the school year nor asks for a copy, so it is the only
        // document that drops out. The two older documents asking for copies stay whether or not a
        // copy came back.
        m_server->seed(u"school_documents"_s,
                       QJsonArray{document(u"last_year"_s, u"2024-05-01T08:00:00"_s, false),
                                  document(u"last_year_returned"_s, u"2024-05-02T08:00:00"_s, true),
                                  document(u"last_year_awaiting"_s, u"2024-05-03T08:00:00"_s, true),
                                  document(u"this_year"_s, u"2024-09-02T08:00:00"_s, false)});
        // Only last_year_returned has a submission, which shows that a returned copy does not
        // remove its document from the list.
        m_server->seed(u"document_submissions"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"sub_1"_s},
                                              {u"document_id"_s, u"last_year_returned"_s},
                                              {u"parent_id"_s, parent},
                                              {u"file_url"_s, u"http://127.0.0.1/x.pdf"_s},
                                              {u"submission_date"_s, u"2024-05-10T08:00:00"_s}}});
        // marked_in_december, before 2025-02-05 and with a status other than scheduled, drops out.
        // unmarked_in_december stays because it is still scheduled. unmarked_last_school_year
        // (2023-09-04) is on or after 2023-09-01 and stays. unmarked_two_school_years_ago
        // (2023-08-31) falls before that bound and drops out.
        m_server->seed(
            u"therapy_appointments"_s,
            QJsonArray{
                session(u"marked_in_december"_s, u"2024-12-01T10:00:00"_s, u"present"_s),
                session(u"unmarked_in_december"_s, u"2024-12-02T10:00:00"_s, u"scheduled"_s),
                session(u"marked_a_month_ago"_s, u"2025-02-05T10:00:00"_s, u"absent"_s),
                session(u"ahead"_s, u"2025-04-01T10:00:00"_s, u"scheduled"_s),
                session(u"unmarked_last_school_year"_s, u"2023-09-04T10:00:00"_s, u"scheduled"_s),
                session(u"unmarked_two_school_years_ago"_s, u"2023-08-31T10:00:00"_s, u"scheduled"_s)});
        // pending_since_october stays whatever its age, while rejected_in_october drops out.
        // confirmed_for_next_week was created in January but stays because it is scheduled after
        // 2025-02-05. canceled_last_week stays because it was created after that date. The
        // confirmed one belongs to other_parent, so the parent's own list leaves it out.
        m_server->seed(
            u"appointment_requests"_s,
            QJsonArray{meeting(u"pending_since_october"_s, parent, u"2024-10-01T08:00:00Z"_s, u"pending"_s),
                       meeting(u"rejected_in_october"_s, parent, u"2024-10-02T08:00:00Z"_s, u"rejected"_s),
                       meeting(u"confirmed_for_next_week"_s, u"other_parent"_s, u"2025-01-10T08:00:00Z"_s,
                               u"confirmed"_s, u"2025-03-12T16:00:00"_s),
                       meeting(u"canceled_last_week"_s, parent, u"2025-02-26T08:00:00Z"_s, u"canceled"_s)});
        // The two rows fall on either side of 2024-09-01 by creation time.
        m_server->seed(u"school_feedbacks"_s,
                       QJsonArray{feedback(u"last_year"_s, u"2024-08-01T08:00:00Z"_s),
                                  feedback(u"this_year"_s, u"2024-10-01T08:00:00Z"_s)});
        // last_year ends before the school year and drops out. run_into_this_year starts on
        // 2024-08-26 but ends on 2024-09-06, so its end date keeps it.
        m_server->seed(u"school_calendar"_s,
                       QJsonArray{exception(u"last_year"_s, u"2024-06-01"_s),
                                  exception(u"run_into_this_year"_s, u"2024-08-26"_s, u"2024-09-06"_s),
                                  exception(u"next_christmas"_s, u"2025-12-24"_s)});
        // 2025-02-28 is the day before this month's first and drops out; 2025-03-01 is the
        // inclusive bound.
        m_server->seed(u"canteen_menus"_s, QJsonArray{menu(u"last_of_february"_s, u"2025-02-28"_s),
                                                      menu(u"first_of_march"_s, u"2025-03-01"_s),
                                                      menu(u"april"_s, u"2025-04-01"_s)});
        // last_year's valid_until, 2024-06-28, is before 2024-09-01, so only this_winter stays.
        m_server->seed(u"canteen_menu_plans"_s,
                       QJsonArray{plan(u"last_year"_s, u"2024-01-08"_s, u"2024-06-28"_s),
                                  plan(u"this_winter"_s, u"2024-09-02"_s, u"2025-06-30"_s)});
    }
    // The clock is set after the client is created, so every window any provider computes uses
    // kNow.
    void init() {
        newClient();
        Clock::setNow(kNow);
    }
    // Dropping the client after each function means no listener or sign-in carries over into the
    // next function.
    void cleanup() { dropClient(); }

    // Each expected list is written in sorted order because held returns its names sorted.
    void eachListKeepsWhatIsStillToActOn_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("expected");
        // The full trace for this row and each one below is on the matching seed call in
        // initTestCase.
        QTest::newRow("fees: not confirmed of any age, all of this school year")
            << u"admin"_s << u"fees"_s
            << QStringList{u"confirmed_this_year"_s, u"paid_unchecked_last_year"_s,
                           u"unpaid_two_years_ago"_s};
        // The staff list holds both children's notes. resolved_in_january is the row that shows
        // the one-month bound.
        QTest::newRow("locker notes: not resolved of any age, resolved from a month ago")
            << u"admin"_s << u"lockerNotes"_s
            << QStringList{u"brought_last_year"_s, u"open_bruno"_s, u"open_last_year"_s,
                           u"resolved_a_month_ago"_s};
        // Only Anna's notes count here. Bruno's open note and his brought note are the difference
        // from the row above.
        QTest::newRow("one child's locker notes, the same rule")
            << u"educator"_s << u"childLockerNotes(anna)"_s
            << QStringList{u"open_last_year"_s, u"resolved_a_month_ago"_s};
        // A parent reads the same window as the staff: rows dated from 2024-09-01 on.
        QTest::newRow("announcements: this school year")
            << u"parent"_s << u"announcements"_s << QStringList{u"this_year"_s};
        // A document asking for copies back stays whatever its age: the office still collects it, and the
        // parent who returned theirs keeps its card.
        const QStringList documents{u"last_year_awaiting"_s, u"last_year_returned"_s, u"this_year"_s};
        // A parent and the staff expect the same three documents, so the window does not depend on
        // the role.
        QTest::newRow("documents for a parent: this school year and every one asking for copies")
            << u"parent"_s << u"documents"_s << documents;
        // The same list as for a parent, which confirms the window does not change with the role.
        QTest::newRow("documents for the staff: the same") << u"admin"_s << u"documents"_s << documents;
        // Three rows share this list. Every seeded session belongs to child_anna, and the parent's
        // query filters by that same child, so the school-wide, per-child and per-parent lists
        // hold the same rows.
        const QStringList sessions{u"ahead"_s, u"marked_a_month_ago"_s, u"unmarked_in_december"_s,
                                   u"unmarked_last_school_year"_s};
        // The unmarked rows cover the bound from 2023-09-01 on; the marked rows cover the bound
        // from 2025-02-05 on.
        QTest::newRow("therapy sessions: unmarked since last school year, others from a month ago")
            << u"admin"_s << u"therapySessions"_s << sessions;
        // Anna has every seeded session, so her list equals the school's list.
        QTest::newRow("one child's sessions") << u"admin"_s << u"childTherapies(anna)"_s << sessions;
        // The parent's only child is Anna, so the parent's list matches the school's list as well.
        QTest::newRow("a parent's sessions") << u"parent"_s << u"parentTherapies"_s << sessions;
        // Three requests pass, each by a different clause: pending status, creation after
        // 2025-02-05, or scheduled time after it.
        QTest::newRow("requests: pending of any age, others made or met from a month ago")
            << u"admin"_s << u"requests"_s
            << QStringList{u"canceled_last_week"_s, u"confirmed_for_next_week"_s, u"pending_since_october"_s};
        // confirmed_for_next_week is missing because its parent_id is other_parent, not the
        // signed-in parent.
        QTest::newRow("a parent's requests")
            << u"parent"_s << u"parentRequests"_s
            << QStringList{u"canceled_last_week"_s, u"pending_since_october"_s};
        // Only the row created after 2024-09-01 stays.
        QTest::newRow("feedback: this school year")
            << u"admin"_s << u"feedbacks"_s << QStringList{u"this_year"_s};
        // Both kept closures are compared by either their start or their end date against
        // 2024-09-01.
        QTest::newRow("calendar: a day from the school year's start on")
            << u"parent"_s << u"calendar"_s << QStringList{u"next_christmas"_s, u"run_into_this_year"_s};
        // The menu window starts at the month's first day, not the school year's start.
        QTest::newRow("dated menus: from the first of this month")
            << u"parent"_s << u"canteenMenus"_s << QStringList{u"april"_s, u"first_of_march"_s};
        // The plan window uses valid_until, so a plan that ended in June drops out.
        QTest::newRow("menu plans: valid on a day of this school year")
            << u"admin"_s << u"menuPlans"_s << QStringList{u"this_winter"_s};
    }
    // Each row signs in as its role before reading, so the providers build their requests for that
    // user.
    void eachListKeepsWhatIsStillToActOn() {
        QFETCH(QString, role);
        QFETCH(QString, list);
        QFETCH(QStringList, expected);
        signInAs(userNamed(role));
        QCOMPARE(held(list), expected);
    }

    // A fee that the school confirms leaves the live list once it lies before the school year; a new one
    // of any date comes in, as an unpaid fee.
    void liveFeesFollowTheWindow() {
        // The first comparison confirms the seeded starting state before anything is changed.
        signInAs(m_school->admin);
        QCOMPARE(held(u"fees"_s), (QStringList{u"confirmed_this_year"_s, u"paid_unchecked_last_year"_s,
                                               u"unpaid_two_years_ago"_s}));
        // The storage is shared with the listener for the same lifetime reason as in held. Unlike
        // held, this listener also keeps empty data values.
        auto latest = std::make_shared<QStringList>();
        // This listener reports every data value, so live updates that arrive after the first load
        // show up in latest.
        m_container->listen(supabaseSchoolFeesProvider, this, [latest](const auto& v) {
            if (v.isData()) *latest = namesOf(v.value());
        });
        // Confirming paid_unchecked_last_year, which was due on 2024-06-05 before the school year,
        // moves it outside both clauses of the fee window.
        await(service().updateSchoolFeePayment(u"paid_unchecked_last_year"_s,
                                               {.isConfirmedByAdmin = true, .receiptPath = u"r.pdf"_s}));
        // The comparison is retried until the live list catches up with the confirmation.
        QTRY_COMPARE(*latest, (QStringList{u"confirmed_this_year"_s, u"unpaid_two_years_ago"_s}));
        // A new unpaid row dated before the window still comes in, because unconfirmed fees are
        // kept at any age.
        m_server->seed(u"school_fees"_s, QJsonArray{fee(u"new_old_unpaid"_s, m_school->schoolId,
                                                        u"2024-01-05T00:00:00"_s, false, false)});
        QTRY_COMPARE(*latest,
                     (QStringList{u"confirmed_this_year"_s, u"new_old_unpaid"_s, u"unpaid_two_years_ago"_s}));
        // Put back for the other functions.
        m_server->seed(u"school_fees"_s, QJsonArray{fee(u"paid_unchecked_last_year"_s, m_school->schoolId,
                                                        u"2024-06-05T00:00:00"_s, true, false)});
        // With the unconfirmed row seeded again above and this row deleted, the fee rows are back
        // to what initTestCase left.
        await(service().deleteSchoolFee(u"new_old_unpaid"_s));
    }

    // The request each list's provider sends, as the server receives it (the live fee list's select is
    // covered above by what it holds).
    void eachProviderSendsItsWindow_data() {
        // Each row names a table and every distinct query the refresh sends to it.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("queries");
        // Every expected query except the parent's therapy query carries this school filter.
        const QString s = u"school_id=eq.school_girasoli"_s;
        // is_resolved.not.is.true also matches a null flag, so a note with no resolution value
        // counts as open. The child's query adds only child_id.
        QTest::newRow("locker notes, the school's and one child's")
            << u"locker_notes"_s
            << QStringList{
                   u"select=*&"_s + s +
                       u"&or=(is_resolved.not.is.true,date_added.gte.2025-02-05)"_s
                       u"&order=date_added.desc"_s,
                   u"select=*&"_s + s +
                       u"&child_id=eq.child_anna&or=(is_resolved.not.is.true,date_added.gte.2025-02-05)"_s
                       u"&order=date_added.desc"_s};
        // Announcements are read with the author's profile names joined in.
        QTest::newRow("announcements") << u"announcements"_s
                                       << QStringList{u"select=*,profiles(first_name,last_name)&"_s + s +
                                                      u"&date=gte.2024-09-01&order=date.desc"_s};
        // The two clauses match the expected documents: from the school year's start, or asking
        // for a copy.
        QTest::newRow("documents, as a parent")
            << u"school_documents"_s
            << QStringList{
                   u"select=*,profiles(first_name,last_name)&"_s + s +
                   u"&or=(upload_date.gte.2024-09-01,requires_submission.is.true)&order=upload_date.desc"_s};
        // Unmarked sessions are bounded too: from the start of the previous school year.
        const QString sessionTerms =
            u"or=(and(or(status.eq.scheduled,status.is.null),scheduled_date_time.gte.2023-09-01),"_s
            u"scheduled_date_time.gte.2025-02-05)&order=scheduled_date_time.desc"_s;
        // The parent's query filters by the parent's children with in.() instead of by school.
        QTest::newRow("therapy sessions: the school's, a child's, the parent's")
            << u"therapy_appointments"_s
            << QStringList{u"select=*&"_s + s + u'&' + sessionTerms,
                           u"select=*&"_s + s + u"&child_id=eq.child_anna&"_s + sessionTerms,
                           u"select=*&child_id=in.(\"child_anna\")&"_s + sessionTerms};
        // A null status is treated like pending. scheduled_date_time keeps a request created
        // earlier but held after 2025-02-05, which is how confirmed_for_next_week stays.
        const QString requestTerms =
            u"or=(status.eq.pending,status.is.null,created_at.gte.2025-02-05,scheduled_date_time.gte.2025-02-05)"_s;
        // The parent's query adds only a parent_id filter to the same terms.
        QTest::newRow("meeting requests: the school's and the parent's")
            << u"appointment_requests"_s
            << QStringList{u"select=*&"_s + s + u'&' + requestTerms + u"&order=created_at.desc"_s,
                           u"select=*&"_s + s + u"&parent_id=eq."_s + m_school->parent.id + u'&' +
                               requestTerms + u"&order=created_at.desc"_s};
        // Feedback is bounded by creation time from the school year's start.
        QTest::newRow("feedback") << u"school_feedbacks"_s
                                  << QStringList{u"select=*&"_s + s +
                                                 u"&created_at=gte.2024-09-01&order=created_at.desc"_s};
        // The calendar query has no order clause. The end_date clause lets a closure that started
        // before 2024-09-01 still match.
        QTest::newRow("calendar") << u"school_calendar"_s
                                  << QStringList{u"select=*&"_s + s +
                                                 u"&or=(date.gte.2024-09-01,end_date.gte.2024-09-01)"_s};
        // Dated menus are ordered ascending, unlike the other lists.
        QTest::newRow("dated menus") << u"canteen_menus"_s
                                     << QStringList{u"select=*&"_s + s +
                                                    u"&date=gte.2025-03-01&order=date.asc"_s};
        // The plan window filters on valid_until but orders by valid_from.
        QTest::newRow("menu plans") << u"canteen_menu_plans"_s
                                    << QStringList{u"select=*&"_s + s +
                                                   u"&valid_until=gte.2024-09-01&order=valid_from.desc"_s};
    }
    // One data row checks one table, but every list is loaded each time, so requests for other
    // tables are recorded and ignored.
    void eachProviderSendsItsWindow() {
        QFETCH(QString, table);
        QFETCH(QStringList, queries);
        // Every data request of this client, as the server reads it; nothing is refused.
        QMap<QString, QStringList> seen;
        // Only GET requests under /rest/v1/ are recorded. mid(9) strips that nine-character prefix
        // to leave the table name, and the query is percent-decoded so it can be compared with the
        // readable strings above. Returning false lets every request through.
        RefusingFront front(*m_server, [&seen](const server::HttpExchange& exchange) {
            if (exchange.method == "GET" && exchange.path.startsWith(u"/rest/v1/"_s))
                seen[exchange.path.mid(9)].append(QUrl::fromPercentEncoding(exchange.rawQuery));
            return false;
        });
        // The client that init created is replaced by one routed through the front; otherwise no
        // request would be recorded.
        m_client = front.client();
        // A fresh container starts every provider cold, so each one's requests go out through the
        // front.
        m_container = std::make_unique<state::ProviderContainer>();
        // The container's client has to be set before any provider is listened to, or the
        // providers would have no client to use.
        m_container->setState(supabaseClientProvider, m_client);
        // The listeners below write to this function's locals: the container goes before they do.
        const auto dropContainer = qScopeGuard([this] { m_container.reset(); });
        // The clock is set again so the rebuilt providers compute their windows from kNow.
        Clock::setNow(kNow);
        signInAs(m_school->parent);
        // What the refresh reloads for a parent who has one child's page open.
        QStringList settled;
        // A name is recorded the first time its provider gives a non-loading value, whether data
        // or error, so settled counts providers rather than updates.
        const auto keep = [&](const auto& provider, const QString& name) {
            m_container->listen(provider, this, [&settled, name](const auto& v) {
                if (!v.isLoading() && !settled.contains(name)) settled.append(name);
            });
        };
        keep(supabaseLockerNotesProvider, u"notes"_s);
        keep(supabaseChildLockerNotesProvider(m_school->anna), u"childNotes"_s);
        keep(supabaseAnnouncementsProvider, u"announcements"_s);
        keep(supabaseSchoolDocumentsProvider, u"documents"_s);
        keep(supabaseTherapyAppointmentsProvider, u"sessions"_s);
        keep(supabaseChildTherapiesProvider(m_school->anna), u"childSessions"_s);
        keep(supabaseParentTherapiesProvider, u"parentSessions"_s);
        keep(supabaseAppointmentRequestsProvider, u"requests"_s);
        keep(supabaseParentAppointmentsProvider, u"parentRequests"_s);
        keep(supabaseFeedbacksProvider, u"feedbacks"_s);
        keep(supabaseSchoolCalendarProvider, u"calendar"_s);
        keep(supabaseCanteenMenusProvider, u"menus"_s);
        keep(supabaseMenuPlansProvider, u"plans"_s);
        // 13 matches the number of keep calls above. If a provider is added or removed, this count
        // has to change with it.
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 13, 10000);
        testsupport::settle(*m_server); // lists that answered before the profile read once more
        // The refresh sends the same requests again.
        seen.clear();
        // seen was cleared first, so only the requests sent by the refresh are compared.
        invalidateAllSupabaseData(*m_container);
        // The wait ends once at least as many requests for the table have arrived as there are
        // expected queries. The settle call after it lets late requests arrive too.
        QTRY_VERIFY_WITH_TIMEOUT(seen.value(table).size() >= queries.size(), 10000);
        testsupport::settle(*m_server);
        QStringList got = seen.value(table);
        // A provider that asks twice, for example after the profile read, counts once, so the
        // comparison checks the set of distinct queries.
        got.removeDuplicates();
        QCOMPARE(sorted(got), sorted(queries));
    }
};

// The macro registers the class so the test runner can find and run it.
PIMBROOK_TEST_CLASS(ListWindowsTest)
#include "test_list_windows.moc"
