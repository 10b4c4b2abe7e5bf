// A server that hangs right after sign-in, while the app reads who is signed in: the pages say the
// server does not answer (not an empty list, not a wait without end), and read everything again once it
// is back.

#include "await_task.h"
#include "frozen_front.h"
#include "screen_harness.h"
#include "screens/admin/admin_children_screen.h"
#include "screens/educator/educator_dashboard.h"
#include "services/providers/providers.h"
#include "services/providers/school_data_refresh.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool showsText(const QWidget* root, const QString& text) {
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text().contains(text)) return true;
    return false;
}

} // namespace

class UnreadProfileTest : public testsupport::ServerTest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startServer(); }

    // A list page, and a page that waits for the profile before anything else; the reload is the app's
    // refresh or the body's own retry.
    void pageSaysTheServerDoesNotAnswer_data() {
        QTest::addColumn<bool>("educator");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("retry");
        QTest::newRow("children list, refreshed") << false << u"Anna Rossi"_s << false;
        QTest::newRow("children list, retried") << false << u"Bruno Rossi"_s << true;
        QTest::newRow("educator home, refreshed") << true << u"Sezione A"_s << false;
        QTest::newRow("educator home, retried") << true << u"Sezione A"_s << true;
    }
    void pageSaysTheServerDoesNotAnswer() {
        QFETCH(bool, educator);
        QFETCH(QString, row);
        QFETCH(bool, retry);
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(educator ? m_school->educator : m_school->admin);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        front.freeze();
        testsupport::ScreenHarness desk(client);
        QWidget* page = educator ? static_cast<QWidget*>(desk.show<EducatorDashboard>())
                                 : static_cast<QWidget*>(desk.show<AdminChildrenScreen>());
        auto* body = page->findChild<AsyncBody*>();
        QVERIFY(body);
        QTRY_COMPARE(body->state(), AsyncBody::State::error);
        QVERIFY2(body->errorText().endsWith(ErrorHandler::serverUnreachableMessage()),
                 qPrintable(body->errorText()));
        QVERIFY(showsText(page, ErrorHandler::serverUnreachableMessage()));
        QVERIFY(!showsText(page, row));

        front.wake();
        if (retry)
            body->retry();
        else
            invalidateAllSupabaseData(desk.container());
        QTRY_VERIFY(showsText(page, row));
        QCOMPARE(body->state(), AsyncBody::State::data);
        const auto profile = desk.container().read(currentUserProfileProvider);
        QVERIFY(profile.hasValue() && profile.value().has_value());
    }

    // A refresh while the profile is known leaves it alone: only a failed read is read again.
    void aKnownProfileIsNotReadAgain() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        QVERIFY(testsupport::await(desk.container().future(currentUserProfileProvider)));
        invalidateAllSupabaseData(desk.container());
        QVERIFY(!desk.container().read(currentUserProfileProvider).isLoading());
    }
};

PIMBROOK_TEST_CLASS(UnreadProfileTest)
#include "test_unread_profile.moc"
