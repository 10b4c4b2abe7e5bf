// The plan SQLite chooses for every read the application sends of the tables that grow by thousands of
// rows a day: each must reach its rows through an index on something narrower than the school (the
// child, the educator, the days), never by walking the table or the school's whole history.

#include "server_test.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/attendance_providers.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/therapy_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"

#include <QMutex>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace testsupport;

namespace {

const QStringList kLargeTables{u"daily_events"_s, u"lunch_bookings"_s, u"educator_attendance"_s};

// Every statement any SQLite connection of this process runs, with its values filled in. Connections
// are traced as they open, whichever thread opens them.
struct StatementLog {
    QMutex mutex;
    QStringList statements;
};
StatementLog& statementLog() {
    static StatementLog log;
    return log;
}

int recordStatement(unsigned, void*, void* statement, void*) {
    char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (!text) return 0;
    const QString sql = QString::fromUtf8(text);
    sqlite3_free(text);
    QMutexLocker lock(&statementLog().mutex);
    statementLog().statements.append(sql);
    return 0;
}

int traceConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &recordStatement, nullptr);
    return SQLITE_OK;
}

QStringList takeStatements() {
    QMutexLocker lock(&statementLog().mutex);
    return std::exchange(statementLog().statements, {});
}

// The large table a read selects from, or none.
QString largeTableOf(const QString& sql) {
    if (!sql.startsWith(u"SELECT"_s)) return {};
    for (const auto& table : kLargeTables)
        if (sql.contains(u"FROM \""_s + table + u'"')) return table;
    return {};
}

} // namespace

class QueryPlansTest : public ServerTest {
    Q_OBJECT

    QList<std::function<bool()>> m_settled;

    template <typename P> void keepAlive(const P& provider) {
        auto settled = std::make_shared<bool>(false);
        m_container->listen(provider, this, [settled](const auto& v) { *settled = !v.isLoading(); });
        m_settled.append([settled] { return *settled; });
    }
    bool allSettled() const {
        return std::all_of(m_settled.begin(), m_settled.end(), [](const auto& settled) { return settled(); });
    }

    // The plan's lines that touch the table: "SCAN t …" or "SEARCH t USING … (a=? AND b>?)".
    QStringList planOf(const QString& sql, const QString& table) {
        QSqlQuery query(m_server->backend().database().connection());
        if (!query.exec(u"EXPLAIN QUERY PLAN "_s + sql)) qFatal("cannot explain: %s", qPrintable(sql));
        QStringList lines;
        while (query.next()) {
            const QString detail = query.value(3).toString();
            if (detail.startsWith(u"SCAN "_s + table) || detail.startsWith(u"SEARCH "_s + table + u' '))
                lines.append(detail);
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase() {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceConnection));
        startServer();
    }
    void cleanupTestCase() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&traceConnection)); }
    void init() { newClient(); }
    void cleanup() {
        m_settled.clear();
        dropClient();
        Clock::reset();
    }

    void everyReadOfALargeTableUsesANarrowIndex_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("administrator") << u"admin"_s;
        QTest::newRow("educator") << u"educator"_s;
        QTest::newRow("parent") << u"parent"_s;
    }
    void everyReadOfALargeTableUsesANarrowIndex() {
        QFETCH(QString, role);
        const auto& user = role == u"admin"_s      ? m_school->admin
                           : role == u"educator"_s ? m_school->educator
                                                   : m_school->parent;
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        takeStatements();
        signInAs(user);

        // Every list of the application-wide refresh, a child's page, an educator's log and the register.
        keepAlive(currentSchoolTenantProvider);
        keepAlive(supabaseParentsProvider);
        keepAlive(supabasePendingUsersProvider);
        keepAlive(supabaseChildrenProvider);
        keepAlive(supabaseClassesProvider);
        keepAlive(supabaseEducatorsProvider);
        keepAlive(supabaseAllEducatorAttendanceProvider);
        keepAlive(supabaseEducatorAttendanceProvider(m_school->educator.id));
        keepAlive(supabaseDailyEventsProvider(std::nullopt));
        keepAlive(supabaseDailyEventsProvider(std::optional<QString>(m_school->anna)));
        keepAlive(supabaseAnnouncementsProvider);
        keepAlive(supabaseSchoolDocumentsProvider);
        keepAlive(supabaseDocumentSubmissionsProvider(u"doc_1"_s));
        keepAlive(supabaseCanteenMenusProvider);
        keepAlive(supabaseMenuPlansProvider);
        keepAlive(supabaseLunchBookingsProvider);
        keepAlive(supabaseLockerNotesProvider);
        keepAlive(supabaseSchoolFeesProvider);
        keepAlive(supabaseFeeTemplatesProvider);
        keepAlive(supabaseFeeAutomationsProvider);
        keepAlive(supabaseSchoolCalendarProvider);
        keepAlive(supabaseAppointmentRequestsProvider);
        keepAlive(supabaseParentAppointmentsProvider);
        keepAlive(supabaseTherapyAppointmentsProvider);
        keepAlive(supabaseChildTherapiesProvider(m_school->anna));
        keepAlive(supabaseParentTherapiesProvider);
        keepAlive(supabaseFeedbacksProvider);
        QTRY_VERIFY_WITH_TIMEOUT(allSettled(), 10000);
        testsupport::settle(*m_server); // lists that answered before the profile read once more
        QTRY_VERIFY(allSettled());
        // The reads of a view of one day and of one month, of the school and of one child.
        const QString school = m_school->schoolId;
        for (const DateWindow& window :
             {DateWindow::day(QDate(2025, 3, 4)), DateWindow::month(QDate(2025, 2, 10))}) {
            await(service().getDailyEvents(school, window));
            await(service().getDailyEvents(school, m_school->anna, window));
            await(service().getLunchBookings(school, window));
            await(service().getSchoolMovements(school, window));
            if (role != u"parent"_s) await(service().getAllEducatorAttendances(school, window));
        }
        // The older months of an educator's log.
        if (role == u"educator"_s) {
            const QString me = m_school->educator.id;
            await(service().getEducatorAttendanceDayBefore(school, me, QDate(2025, 2, 1)));
            await(service().getEducatorAttendance(school, me, DateWindow::month(QDate(2025, 1, 10))));
        }

        QSet<QString> tablesRead;
        for (const QString& sql : takeStatements()) {
            const QString table = largeTableOf(sql);
            if (table.isEmpty()) continue;
            tablesRead.insert(table);
            const QStringList plan = planOf(sql, table);
            QVERIFY2(!plan.isEmpty(), qPrintable(sql));
            for (const QString& line : plan) {
                // The index's terms, less the school's: at least one must remain.
                static const QRegularExpression terms(u"^SEARCH \\S+ USING .*INDEX \\S+ \\((.*)\\)$"_s);
                const auto match = terms.match(line);
                QStringList narrow = match.hasMatch() ? match.captured(1).split(u" AND "_s) : QStringList{};
                narrow.removeIf([](const QString& term) { return term.startsWith(u"school_id"_s); });
                QVERIFY2(!narrow.isEmpty(), qPrintable(line + u"\n  for "_s + sql));
            }
        }
        // Staff read all three; a parent has no clock records to read.
        QSet<QString> expected{u"daily_events"_s, u"lunch_bookings"_s};
        if (role != u"parent"_s) expected.insert(u"educator_attendance"_s);
        QCOMPARE(tablesRead, expected);
    }
};

PIMBROOK_TEST_CLASS(QueryPlansTest)
#include "test_query_plans.moc"
