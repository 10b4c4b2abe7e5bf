// The administrator's waiting accounts against the in-process server: the cards (role, relation,
// contacts), approving, rejecting after the confirmation, the failures, and the empty page.

#include "app/provisioning.h"
#include "double_click.h"
#include "screen_lookup.h"
#include "screens/admin/admin_approvals_screen.h"
#include "services/data/guarded_write.h"
#include "staff_fixture.h"
#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/desktop_input.h"
#include "widgets/empty_state.h"
#include "widgets/premium_card.h"
#include "widgets/status_chip.h"
#include "widgets/tinted_icon_circle.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace admintest;
using testsupport::labelText;

// Cases that open the page each build a fresh school through newSchool, so the card count and the
// empty state see only the accounts that case created, while the one server started in
// initTestCase is shared by all of them.
class AdminApprovalsTest : public StaffScreenTest {
    Q_OBJECT

    AdminApprovalsScreen* approvalsPage(testsupport::ScreenHarness& desk) {
        // QTRY_VERIFY returns from its enclosing function on failure, so it runs inside a void
        // lambda here; on a timeout the failure is recorded and the page is still returned to the
        // caller.
        auto* page = desk.show<AdminApprovalsScreen>();
        // The checks that follow read cards, so the page must first leave its loading state.
        [&] { QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading); }();
        return page;
    }
    // Passes false where newEducator passes true; every case relies on this to get an account the
    // page lists as waiting.
    testsupport::SeededUser waiting(const StaffSchool& school, const QString& role, const QString& email,
                                    const QString& first, const QString& last, const QJsonObject& more = {}) {
        QJsonObject columns{{u"first_name"_s, first}, {u"last_name"_s, last}};
        // QJsonObject::insert replaces an existing key, so a name given in `more` overrides
        // `first` or `last`.
        for (auto it = more.begin(); it != more.end(); ++it)
            columns.insert(it.key(), it.value());
        return m_server->createUser(school.id, role, email, u"password123"_s, false, columns);
    }
    // The button is looked up by object name under the whole window, not under the page; it is
    // null if it never appears within the QTRY timeout.
    QPushButton* confirmDialogButton(testsupport::ScreenHarness& desk, const QString& name) {
        QPushButton* button = nullptr;
        [&] { QTRY_VERIFY((button = desk.window()->findChild<QPushButton*>(name))); }();
        return button;
    }

private Q_SLOTS:
    // One server for the whole class; the cases keep apart through their own schools and e-mail
    // addresses.
    void initTestCase() { startServer(); }

    void relationText_data() {
        // An empty relation and an absent one must both give empty text, and only a given one is
        // wrapped in parentheses.
        QTest::addColumn<std::optional<QString>>("relation");
        QTest::addColumn<QString>("text");
        QTest::newRow("given") << std::optional<QString>(u"Nonna"_s) << u"(Nonna)"_s;
        QTest::newRow("empty") << std::optional<QString>(QString()) << QString();
        QTest::newRow("absent") << std::optional<QString>() << QString();
    }
    void relationText() {
        QFETCH(std::optional<QString>, relation);
        QFETCH(QString, text);
        // relationText is static, so it is checked without a page or server.
        QCOMPARE(AdminApprovalsScreen::relationText(relation), text);
    }

    // One card per waiting account of the school, none for approved ones: the name, the role and the
    // relation (a single space after the label without one), the e-mail, the telephone only when given.
    void cardsOfWaitingAccounts() {
        const StaffSchool school = newSchool();
        // The three accounts cover the role label's variants: a relation and a phone, an empty
        // phone only, and neither.
        const auto mother = waiting(school, u"PARENT"_s, u"madre@attesa.it"_s, u"Lucia"_s, u"Bruni"_s,
                                    {{u"relation"_s, u"Madre"_s}, {u"phone_number"_s, u"333 111"_s}});
        const auto delegate = waiting(school, u"DELEGATE"_s, u"delegato@attesa.it"_s, u"Paolo"_s, u"Conti"_s,
                                      {{u"phone_number"_s, QString()}});
        const auto educator = waiting(school, u"EDUCATOR"_s, u"edu@attesa.it"_s, u"Sara"_s, u"Gialli"_s);
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminApprovalsScreen* page = approvalsPage(desk);

        // Three cards, matching the three waiting accounts; the school's own administrator,
        // created by newSchool, is not among them.
        QCOMPARE(page->findChildren<PremiumCard*>(u"pendingUserCard"_s).size(), 3);
        QVERIFY(!page->cardOf(school.admin.id));
        PremiumCard* motherCard = page->cardOf(mother.id);
        QCOMPARE(labelText(motherCard, u"pendingNameLabel"_s), u"Lucia Bruni"_s);
        // Role label, one space, then relationText of "Madre".
        QCOMPARE(labelText(motherCard, u"pendingRoleLabel"_s), u"Genitore (Madre)"_s);
        QCOMPARE(labelText(motherCard, u"pendingEmailLabel"_s), u"madre@attesa.it"_s);
        QCOMPARE(labelText(motherCard, u"pendingPhoneLabel"_s), u"333 111"_s);
        QCOMPARE(motherCard->findChild<StatusChip*>(u"pendingBadge"_s)->text(), u"In Attesa"_s);
        PremiumCard* delegateCard = page->cardOf(delegate.id);
        QCOMPARE(labelText(delegateCard, u"pendingRoleLabel"_s), u"Delegato "_s);
        // An empty phone number counts as not given and shows the shared missing label.
        QCOMPARE(labelText(delegateCard, u"pendingPhoneLabel"_s), testsupport::missingLabel);
        PremiumCard* educatorCard = page->cardOf(educator.id);
        QCOMPARE(labelText(educatorCard, u"pendingRoleLabel"_s), u"Educatore "_s);
        // The educator's card is told apart by its role icon as well as its label.
        QCOMPARE(educatorCard->findChild<TintedIconCircle*>(u"roleIcon"_s)->icon(), MaterialIcons::school);
    }

    // Approving writes at once and takes the card away; rejecting asks first, and only its confirmation
    // removes the account.
    void approveAndReject() {
        const StaffSchool school = newSchool();
        const auto lucia = waiting(school, u"PARENT"_s, u"lucia@attesa.it"_s, u"Lucia"_s, u"Bruni"_s);
        const auto paolo = waiting(school, u"PARENT"_s, u"paolo@attesa.it"_s, u"Paolo"_s, u"Conti"_s);
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminApprovalsScreen* page = approvalsPage(desk);

        // Lucia is approved and Paolo rejected, so both actions run on the same list.
        QTest::mouseClick(page->cardOf(lucia.id)->findChild<QPushButton*>(u"approveButton"_s),
                          Qt::LeftButton);
        // The message is awaited first; by then the server row must already hold the approval, so
        // it is read without retrying.
        QTRY_VERIFY(desk.messages().contains(u"Richiesta di Lucia Bruni approvata!"_s));
        QVERIFY(profileRow(lucia.id).value(u"is_approved"_s).toBool());
        // The card may go after the message, hence a separate retrying check.
        QTRY_VERIFY(!page->cardOf(lucia.id));

        QTest::mouseClick(page->cardOf(paolo.id)->findChild<QPushButton*>(u"rejectButton"_s), Qt::LeftButton);
        QLabel* text = nullptr;
        QTRY_VERIFY((text = desk.window()->findChild<QLabel*>(u"confirmDialogTextLabel"_s)));
        QCOMPARE(text->text(), u"Sei sicuro di voler rifiutare la richiesta di iscrizione di Paolo Conti? Il "
                               "profilo verrà rimosso."_s);
        // QPointer becomes null when its button is deleted, which is what the wait below detects.
        QPointer<QPushButton> cancel = confirmDialogButton(desk, u"confirmDialogCancelButton"_s);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!cancel); // the dialog is gone, not only closing
        // Cancelling leaves both the server's profile and the card untouched.
        QVERIFY(!profileRow(paolo.id).isEmpty());
        QVERIFY(page->cardOf(paolo.id));

        // The first dialog was cancelled, so "Rifiuta" must be pressed again to get a new one.
        QTest::mouseClick(page->cardOf(paolo.id)->findChild<QPushButton*>(u"rejectButton"_s), Qt::LeftButton);
        QPushButton* confirm = confirmDialogButton(desk, u"confirmDialogConfirmButton"_s);
        QCOMPARE(confirm->text(), u"Rifiuta e Rimuovi"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Richiesta di Paolo Conti rifiutata."_s));
        QVERIFY(profileRow(paolo.id).isEmpty());
        // With Lucia approved and Paolo removed no waiting account is left, so the body switches
        // to its empty state.
        QTRY_COMPARE(page->body()->state(), AsyncBody::State::empty);
        auto* empty = page->findChild<EmptyState*>(u"noPendingUsers"_s);
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"Nessuna richiesta in attesa"_s);
        QCOMPARE(empty->text(), u"Tutti i profili sono stati gestiti con successo."_s);
    }

    // A double click on "Approva" approves once: one write, one message, whether the second click comes
    // while the write runs or after it answered.
    void doubleClickApprovesOnce_data() {
        QTest::addColumn<int>("gapMs");
        QTest::newRow("20 ms") << 20;
        QTest::newRow("150 ms") << 150;
    }
    void doubleClickApprovesOnce() {
        QFETCH(int, gapMs);
        desktop_input::install();
        const StaffSchool school = newSchool();
        // The gap goes into the e-mail, so the two data rows never create the same address on the
        // one shared server.
        const auto lucia =
            waiting(school, u"PARENT"_s, u"lucia.%1@attesa.it"_s.arg(gapMs), u"Lucia"_s, u"Bruni"_s);
        testsupport::ScreenHarness desk(*m_server, school.admin);
        AdminApprovalsScreen* page = approvalsPage(desk);
        // Clearing the log here makes the PATCH count below cover only the double click, not the
        // page's loading.
        clearLog();
        testsupport::doubleClick(page->cardOf(lucia.id)->findChild<QPushButton*>(u"approveButton"_s), gapMs);
        QTRY_VERIFY(desk.messages().contains(u"Richiesta di Lucia Bruni approvata!"_s));
        QTRY_VERIFY(!page->cardOf(lucia.id));
        // Extra time after the card is gone, so a late second write or message would have arrived
        // before the counts are taken.
        QTest::qWait(200);
        QCOMPARE(desk.messages(), QStringList{u"Richiesta di Lucia Bruni approvata!"_s});
        // Exactly one PATCH of profiles for two clicks.
        QCOMPARE(requests(u"PATCH"_s, u"profiles"_s), 1);
        QVERIFY(profileRow(lucia.id).value(u"is_approved"_s).toBool());
    }

    // A refused write is reported in red after the action's lead-in, and the card stays.
    void refusedWritesKeepTheCard_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("approve") << u"approveButton"_s << u"Errore durante l'approvazione: "_s;
        QTest::newRow("reject") << u"rejectButton"_s << u"Errore durante il rifiuto: "_s;
    }
    void refusedWritesKeepTheCard() {
        QFETCH(QString, button);
        QFETCH(QString, prefix);
        const StaffSchool school = newSchool();
        // The button's name makes the address differ between the two data rows.
        const auto lucia = waiting(school, u"PARENT"_s, button + u"@attesa.it"_s, u"Lucia"_s, u"Bruni"_s);
        // Every write of the profile refused, and the removal procedure too (its fallback deletes then run
        // and are refused as well).
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            // GET requests pass, so the page still loads its list; only writes to profiles and
            // calls under rpc are refused.
            return e.method != "GET" &&
                   (e.path.startsWith(u"/rest/v1/profiles"_s) || e.path.startsWith(u"/rest/v1/rpc/"_s));
        });
        testsupport::ScreenHarness desk(front.client(school.admin));
        AdminApprovalsScreen* page = approvalsPage(desk);

        QTest::mouseClick(page->cardOf(lucia.id)->findChild<QPushButton*>(button), Qt::LeftButton);
        // A rejection writes nothing before its confirmation, so the dialog's confirm button is
        // pressed too.
        if (button == u"rejectButton"_s)
            QTest::mouseClick(confirmDialogButton(desk, u"confirmDialogConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        // QVERIFY2 prints the actual message when the lead-in does not match.
        QVERIFY2(desk.messages().first().startsWith(prefix), qPrintable(desk.messages().first()));
        const QJsonObject row = profileRow(lucia.id);
        QVERIFY(!row.isEmpty());
        // The refused write left the account still waiting, which is why its card must stay.
        QVERIFY(!row.value(u"is_approved"_s).toBool());
        QVERIFY(page->cardOf(lucia.id));
    }

    // A backend without the removal procedure hands over to the client's deletes: a waiting parent goes with
    // its children; a waiting administrator, whose profile the backend keeps, is reported in red, and the
    // card and its children stay. (A backend that has it and refuses is final: no client deletes follow.)
    void rejectionFallsBackToClientDeletes_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a waiting parent") << u"PARENT"_s << true;
        QTest::newRow("a waiting administrator") << u"ADMIN"_s << false;
    }
    void rejectionFallsBackToClientDeletes() {
        QFETCH(QString, role);
        QFETCH(bool, removed);
        const StaffSchool school = newSchool();
        const auto rita = waiting(school, role, role.toLower() + u"@rifiuto.it"_s, u"Rita"_s, u"Neri"_s);
        // The child's id is built from Rita's id, so the two data rows seed distinct children.
        const QString childId = u"k_of_"_s + rita.id;
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, childId},
                                                             {u"school_id"_s, school.id},
                                                             {u"parent_id"_s, rita.id},
                                                             {u"first_name"_s, u"Ada"_s},
                                                             {u"last_name"_s, u"Neri"_s}}});
        // Only the removal procedure is answered with this 404 and PGRST202 body, the answer of a
        // backend without that function; every other request, the fallback deletes included,
        // reaches the server.
        testsupport::RefusingFront front(
            *m_server,
            [](const server::HttpExchange& e) {
                return e.path.startsWith(u"/rest/v1/rpc/delete_user_completely"_s);
            },
            server::ApiResponse::json(404, QJsonObject{{u"code"_s, u"PGRST202"_s},
                                                       {u"message"_s, u"Could not find the function"_s}}));
        testsupport::ScreenHarness desk(front.client(school.admin));
        AdminApprovalsScreen* page = approvalsPage(desk);

        QTest::mouseClick(page->cardOf(rita.id)->findChild<QPushButton*>(u"rejectButton"_s), Qt::LeftButton);
        QTest::mouseClick(confirmDialogButton(desk, u"confirmDialogConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        const QJsonArray child = m_server->rows(u"children"_s, u"id=eq."_s + childId);
        // The parent row ends here; the lines below hold only for the administrator row.
        if (removed) {
            QCOMPARE(desk.messages().first(), u"Richiesta di Rita Neri rifiutata."_s);
            QVERIFY(profileRow(rita.id).isEmpty());
            QVERIFY(child.isEmpty());
            QTRY_VERIFY(!page->cardOf(rita.id));
            return;
        }
        // The administrator's rejection fails with the refused-write text after the rejection's
        // lead-in.
        QCOMPARE(desk.messages().first(), u"Errore durante il rifiuto: "_s + RefusedWriteError::message());
        QVERIFY(!profileRow(rita.id).isEmpty());
        // The child's delete did not go through either: she is still there.
        QCOMPARE(child.size(), 1);
        QVERIFY(page->cardOf(rita.id));
    }

    // Two administrators have the list open; the first approves Marco (a parent with his child, or a
    // delegate linked to a child); the second's stale "Rifiuta" → "Rifiuta e Rimuovi" says the request
    // changed meanwhile, with no "Riprova" and no lead-in, reloads the list and removes nothing. Caught
    // by the page's own read, or by the server's refusal when the approval lands as the rejection is sent.
    void staleRejectionRemovesNothing_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("a parent with a child, approved before") << u"PARENT"_s << false;
        QTest::newRow("a waiting delegate, approved before") << u"DELEGATE"_s << false;
        QTest::newRow("a parent with a child, approved as it is sent") << u"PARENT"_s << true;
        QTest::newRow("a waiting delegate, approved as it is sent") << u"DELEGATE"_s << true;
    }
    void staleRejectionRemovesNothing() {
        QFETCH(QString, role);
        QFETCH(bool, serverRefuses);
        const StaffSchool school = newSchool();
        // Role and refusal flag both go into the address, so each of the four data rows creates
        // its own Marco.
        const auto marco =
            waiting(school, role, u"%1.%2@rinaldi.it"_s.arg(role.toLower()).arg(int(serverRefuses)),
                    u"Marco"_s, u"Rinaldi"_s);
        const QString elisa = u"k_elisa_"_s + marco.id;
        const auto family =
            m_server->createUser(school.id, u"PARENT"_s, u"famiglia."_s + marco.id + u"@it.it"_s);
        // For a parent Marco owns Elisa; for a delegate another parent does, and Marco appears
        // only among her guardians.
        m_server->seed(u"children"_s,
                       QJsonArray{QJsonObject{{u"id"_s, elisa},
                                              {u"school_id"_s, school.id},
                                              {u"parent_id"_s, role == u"PARENT"_s ? marco.id : family.id},
                                              {u"first_name"_s, u"Elisa"_s},
                                              {u"last_name"_s, u"Rinaldi"_s},
                                              {u"guardian_ids"_s, QJsonArray{marco.id}}}});
        const auto approve = [&] {
            // Patches the profile straight on the backend through Provisioning, bypassing the
            // front, in place of the other administrator's "Approva".
            server::Provisioning(m_server->backend())
                .call("PATCH", u"profiles"_s, "id=eq." + marco.id.toUtf8(),
                      QJsonObject{{u"is_approved"_s, true}});
        };
        // The server's own refusal of a stale rejection, as it answers it.
        const server::ApiResponse changedMeanwhile = server::ApiResponse::json(
            400, QJsonObject{{u"code"_s, u"P0001"_s},
                             {u"message"_s, u"changed meanwhile: the account was approved"_s},
                             {u"details"_s, QJsonValue::Null},
                             {u"hint"_s, QJsonValue::Null}});
        int removalsAsked = 0;
        testsupport::RefusingFront front(
            *m_server,
            [&](const server::HttpExchange& e) {
                // When the server is to refuse, the approval is written inside the filter, just
                // before the refusal, so it lands exactly as the rejection arrives.
                const bool removal = e.path.startsWith(u"/rest/v1/rpc/delete_user_completely"_s);
                if (removal && serverRefuses) approve();
                // Every request for the removal procedure is counted, refused or passed.
                removalsAsked += removal ? 1 : 0;
                return removal && serverRefuses;
            },
            changedMeanwhile);
        testsupport::ScreenHarness desk(front.client(school.admin));
        AdminApprovalsScreen* page = approvalsPage(desk);
        QVERIFY(page->cardOf(marco.id));
        // Here the approval comes after the list was read and before the click, so the page's own
        // check must catch it and never ask for the removal.
        if (!serverRefuses) approve(); // the other administrator's "Approva", after this list was drawn

        QTest::mouseClick(page->cardOf(marco.id)->findChild<QPushButton*>(u"rejectButton"_s), Qt::LeftButton);
        QTest::mouseClick(confirmDialogButton(desk, u"confirmDialogConfirmButton"_s), Qt::LeftButton);
        // The one message is exactly the stale-write text, with no lead-in before it.
        QTRY_COMPARE(desk.messages(), QStringList{StaleWriteError::message()});
        // One removal request when the server refuses, none when the page's read caught it first.
        QCOMPARE(removalsAsked, serverRefuses ? 1 : 0);
        QVERIFY(profileRow(marco.id).value(u"is_approved"_s).toBool());
        const QJsonArray child = m_server->rows(u"children"_s, u"id=eq."_s + elisa);
        QCOMPARE(child.size(), 1);
        // Elisa's guardians are unchanged: the stale rejection removed nothing from her row.
        QCOMPARE(child.first()[u"guardian_ids"_s].toArray(), QJsonArray{marco.id});
        QTRY_VERIFY(!page->cardOf(marco.id)); // the list was read again: Marco waits no more
    }
};

PIMBROOK_TEST_CLASS(AdminApprovalsTest)
#include "test_admin_approvals.moc"
