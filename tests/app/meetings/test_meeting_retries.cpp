// A meeting request and a therapy session sent while the office PC hangs: the form says the server does
// not answer and keeps what was typed; the server wakes and stores the first send. Pressed again as it was,
// the form says it was sent and the row is there once, under the id of the first press. Changed before the
// second press, the row stays as it arrived (nobody may change a sent request or a scheduled session): the
// form says so and keeps the new text, and a third press sends it as another row.

#include "frozen_front.h"
#include "screen_harness.h"
#include "screens/admin/admin_therapies_screen.h"
#include "screens/admin/therapy_schedule_form.h"
#include "screens/parent/meeting_request_form.h"
#include "screens/parent/parent_appointments_screen.h"
#include "server_test.h"
#include "services/providers/people_providers.h"
#include "test_registry.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString therapyPupil = u"child_retry_dora"_s;
constexpr int kLoadMs = 15000; // a page's first reads, on a busy machine

// One of the two forms, as the test acts on it.
struct RetryForm {
    QString table;
    QString textColumn;
    QString success;
    QString sentBefore;
    QPlainTextEdit* text = nullptr;
    ProgressButton* press = nullptr;
};

} // namespace

class MeetingRetriesTest : public testsupport::ServerTest {
    Q_OBJECT

    // The form shown in `desk` with its choice made.
    RetryForm open(testsupport::ScreenHarness& desk, const QString& kind) {
        if (kind == u"request"_s) {
            auto* page = desk.show<ParentAppointmentsScreen>([](const ScreenContext& c) -> QWidget* {
                return new ParentAppointmentsScreen(c, std::nullopt);
            });
            MeetingRequestForm* form = page->requestForm();
            // The send names the parent's first child: read before the hang.
            const auto shown = [&] {
                return form->educatorCombo() && desk.container().read(supabaseChildrenProvider).hasValue();
            };
            if (!QTest::qWaitFor(shown, kLoadMs)) return {};
            return {u"appointment_requests"_s,
                    u"note"_s,
                    u"Richiesta di colloquio inviata con successo!"_s,
                    u"La richiesta era già arrivata con il testo di prima, che resta: premi di nuovo per "
                    u"inviarne un'altra con questo."_s,
                    form->noteEdit(),
                    form->sendButton()};
        }
        auto* page = desk.show<AdminTherapiesScreen>();
        TherapyScheduleForm* form = page->scheduleForm();
        if (!QTest::qWaitFor([&] { return form->childCombo() != nullptr; }, kLoadMs)) return {};
        return {u"therapy_appointments"_s,
                u"notes"_s,
                u"Terapia programmata con successo!"_s,
                u"La terapia era già stata programmata con i dati di prima, che restano: premi di nuovo per "
                u"programmarne un'altra con questi."_s,
                form->notesEdit(),
                form->scheduleButton()};
    }
    // The therapy form forgets its child once a session is scheduled: chosen again before each press.
    void choose(testsupport::ScreenHarness& desk, const QString& kind) {
        if (kind != u"therapy"_s) return;
        QComboBox* children = desk.window()->findChild<QComboBox*>(u"therapyChildComboBox"_s);
        children->setCurrentIndex(0);
        Q_EMIT children->activated(0);
    }
    QJsonArray stored(const RetryForm& form, const QString& text) {
        return m_server->rows(form.table, form.textColumn + u"=eq."_s + text);
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, therapyPupil},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"parent_id"_s, m_school->parent.id},
                                                             {u"first_name"_s, u"Dora"_s},
                                                             {u"last_name"_s, u"Verdi"_s},
                                                             {u"requires_therapy"_s, true}}});
    }

    void pressedAgainAfterAHang_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edited"); // the text changed between the give-up and the second press
        QTest::newRow("request as it was") << u"request"_s << false;
        QTest::newRow("request edited") << u"request"_s << true;
        QTest::newRow("therapy as it was") << u"therapy"_s << false;
        QTest::newRow("therapy edited") << u"therapy"_s << true;
    }
    void pressedAgainAfterAHang() {
        QFETCH(QString, kind);
        QFETCH(bool, edited);
        const QString first = QString::fromLatin1(QTest::currentDataTag()) + u" prima"_s;
        const QString second = QString::fromLatin1(QTest::currentDataTag()) + u" dopo"_s;
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(kind == u"request"_s ? m_school->parent : m_school->admin);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        const RetryForm form = open(desk, kind);
        QVERIFY(form.press);

        choose(desk, kind);
        form.text->setPlainText(first);
        front.freeze();
        QTest::mouseClick(form.press, Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(ErrorHandler::serverUnreachableMessage()));
        QTRY_VERIFY(form.press->isEnabled());
        QCOMPARE(form.text->toPlainText(), first);
        front.wake();
        QTRY_COMPARE(stored(form, first).size(), 1);
        const QString id = stored(form, first).first()[u"id"_s].toString();

        if (edited) form.text->setPlainText(second);
        QTest::mouseClick(form.press, Qt::LeftButton);
        if (!edited) {
            QTRY_VERIFY(desk.messages().contains(form.success));
            QCOMPARE(stored(form, first).size(), 1);
            QCOMPARE(m_server->rows(form.table, u"id=eq."_s + id).size(), 1);
            return;
        }
        QTRY_VERIFY(desk.messages().contains(form.sentBefore));
        QVERIFY(!desk.messages().contains(form.success));
        QCOMPARE(form.text->toPlainText(), second);
        QCOMPARE(stored(form, first).size(), 1);
        QCOMPARE(stored(form, second).size(), 0);

        // Now decided on: another row, under an id of its own.
        QTRY_VERIFY(form.press->isEnabled());
        choose(desk, kind);
        QTest::mouseClick(form.press, Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(form.success));
        QCOMPARE(stored(form, first).size(), 1);
        const QJsonArray other = stored(form, second);
        QCOMPARE(other.size(), 1);
        QVERIFY(other.first()[u"id"_s].toString() != id);
    }
};

PIMBROOK_TEST_CLASS(MeetingRetriesTest)
#include "test_meeting_retries.moc"
