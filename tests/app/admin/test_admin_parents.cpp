// The families page against the in-process server: the cards derived from the children (head, members,
// the unlinked and duplicate tabs), a new family (account, then child), the e-mail of a staff member
// refused, the parent editor, the password reset, and a family deletion that keeps an account another
// family still names.

#include "accessible_walk.h"
#include "diary_rows.h"
#include "people_fixture.h"
#include "refusing_front.h"
#include "screens/admin/add_parent_dialog.h"
#include "screens/admin/admin_parents_screen.h"
#include "screens/admin/assign_to_family_dialog.h"
#include "screens/admin/edit_parent_dialog.h"
#include "screens/admin/family_tabs.h"
#include "screens/admin/reset_password_dialog.h"
#include "screens/shared/enrollment/enrollment_form_screen.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "settle.h"
#include "state/provider_container.h"
#include "test_registry.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/birth_date_button.h"
#include "widgets/count_tab_bar.h"
#include "widgets/expansion_card.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h"
#include "widgets/tinted_icon_circle.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>

using namespace admintest;

class AdminParentsTest : public AdminScreenTest {
    Q_OBJECT

    AdminParentsScreen* familiesPage(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminParentsScreen>();
        [&] { QTRY_VERIFY(page->body()->state() == AsyncBody::State::data); }();
        return page;
    }
    // The cards shown (a search keeps the others, hidden).
    static QList<ExpansionCard*> shownCards(const QWidget* page) {
        QList<ExpansionCard*> shown;
        for (ExpansionCard* card : page->findChildren<ExpansionCard*>(u"familyCard"_s))
            if (card->isVisibleTo(page->window())) shown.append(card);
        return shown;
    }
    static QStringList cardTitles(const QWidget* page) {
        QStringList titles;
        for (const ExpansionCard* card : shownCards(page))
            titles.append(card->headerButton()->accessibleName());
        return titles;
    }
    static ExpansionCard* closedCard(const QWidget* page, const QString& title) {
        for (ExpansionCard* card : shownCards(page))
            if (card->headerButton()->accessibleName() == title) return card;
        return nullptr;
    }
    static ExpansionCard* card(const QWidget* page, const QString& title) {
        ExpansionCard* found = closedCard(page, title);
        if (found) found->setExpanded(true);
        return found;
    }
    // A profile named as given over an account made for the test.
    testsupport::SeededUser person(const QString& role, const QString& email, const QString& first,
                                   const QString& last, bool approved = true) {
        return m_server->createUser(schoolId(), role, email, u"password123"_s, approved,
                                    {{u"first_name"_s, first}, {u"last_name"_s, last}});
    }
    QJsonObject kid(const QString& id, const QString& parent, const QStringList& guardians,
                    const QString& first, const QString& last, const QString& born = u"2021-03-05"_s) {
        QJsonObject row = kidRow(id, schoolId(), parent, QString(), first, last);
        row.insert(u"guardian_ids"_s, QJsonArray::fromStringList(guardians));
        row.insert(u"date_of_birth"_s, born);
        return row;
    }
    // The row gone as another PC would delete it, past every rule.
    testsupport::HttpReply removeRow(const QString& table, const QString& id) {
        return m_server->send("DELETE", u"/rest/v1/%1?id=eq.%2"_s.arg(table, id),
                              m_server->headersFor(m_server->serviceKey()));
    }
    // The parent editor of `name`, opened from the menu of the family card `family`.
    EditParentDialog* openEditor(testsupport::ScreenHarness& desk, QWidget* page, const QString& family,
                                 const QString& name) {
        EditParentDialog* editor = nullptr;
        [&] {
            QTRY_VERIFY(card(page, family));
            QVERIFY(chooseFromMenu(card(page, family), u"Azioni per "_s + name, u"Modifica Dati"_s));
            QTRY_VERIFY((editor = desk.window()->findChild<EditParentDialog*>()));
        }();
        return editor;
    }
    void confirm(testsupport::ScreenHarness& desk) {
        QPushButton* button = nullptr;
        QTRY_VERIFY((button = shownButton(desk.window(), u"confirmDialogConfirmButton"_s)));
        button->click();
    }

    // "Elimina Nucleo Familiare" on the card `title`, confirmed, until the page says it is done.
    void deleteFamilyCard(testsupport::ScreenHarness& desk, QWidget* page, const QString& title) {
        QTRY_VERIFY(card(page, title));
        shownButton(card(page, title), u"deleteFamilyButton"_s)->click();
        confirm(desk);
        QTRY_VERIFY(desk.messages().contains(u"Nucleo familiare eliminato con successo."_s));
    }

    // The Verdi family: Giulia (head), her partner Paolo, the delegate Nonna Pia (also a guardian of the
    // Neri family's child); the Neri family; twin children of the Rossi family; a parent linked to nobody.
    testsupport::SeededUser m_giulia, m_paolo, m_pia, m_neri, m_loner;

private Q_SLOTS:
    void initTestCase() {
        startServer();
        m_giulia = person(u"PARENT"_s, u"giulia@verdi.it"_s, u"Giulia"_s, u"Verdi"_s);
        m_paolo = person(u"PARENT"_s, u"paolo@verdi.it"_s, u"Paolo"_s, u"Verdi"_s, false);
        m_pia = person(u"DELEGATE"_s, u"pia@verdi.it"_s, u"Pia"_s, u"Fumagalli"_s);
        m_neri = person(u"PARENT"_s, u"neri@neri.it"_s, u"Marta"_s, u"Neri"_s);
        m_loner = person(u"PARENT"_s, u"solo@solo.it"_s, u"Ugo"_s, u"Solo"_s, false);
        m_server->seed(u"children"_s,
                       QJsonArray{kid(u"k_lia"_s, m_giulia.id, {m_giulia.id, m_paolo.id, m_pia.id}, u"Lia"_s,
                                      u"Verdi"_s),
                                  kid(u"k_teo"_s, m_neri.id, {m_neri.id, m_pia.id}, u"Teo"_s, u"Neri"_s),
                                  kid(u"k_twin"_s, m_school->parentWithoutClass.id, {}, u" bruno "_s,
                                      u"ROSSI"_s, u"2021-03-05"_s)});
        // The shared school's Bruno Rossi was born on the same day as the twin row.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, m_school->bruno},
                                                             {u"school_id"_s, schoolId()},
                                                             {u"date_of_birth"_s, u"2021-03-05"_s}}});
    }

    void familiesAndTabs() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        QTRY_VERIFY(cardTitles(page).contains(u"Famiglia Verdi"_s));
        // In the order of each family's first child.
        const QStringList titles = cardTitles(page);
        QVERIFY(titles.indexOf(u"Famiglia Verdi"_s) < titles.indexOf(u"Famiglia Neri"_s));

        ExpansionCard* verdi = card(page, u"Famiglia Verdi"_s);
        QVERIFY(verdi);
        QCOMPARE(texts(verdi, u"parentsCountBadge"_s), QStringList{u"2 Genitori"_s});
        QCOMPARE(texts(verdi, u"delegatesCountBadge"_s), QStringList{u"1 Delegati"_s});
        // A screen reader walking the page hears what the card draws: its title, children and counts.
        const QString children = verdi->subtitleLabel()->text();
        QVERIFY2(children.startsWith(u"Bambin"_s), qPrintable(children)); // "Bambino: Lia", "Bambini: …"
        QCOMPARE(a11ytest::unspoken(page, {u"Famiglia Verdi"_s, children, u"2 Genitori"_s, u"1 Delegati"_s}),
                 QStringList());
        QCOMPARE(texts(verdi, u"accountNameLabel"_s),
                 (QStringList{u"Giulia Verdi"_s, u"Paolo Verdi"_s, u"Pia Fumagalli"_s}));
        QCOMPARE(texts(verdi, u"headBadge"_s).size(), 1);
        QVERIFY(texts(named<ListTile>(verdi, u"Giulia Verdi"_s), u"headBadge"_s).size() == 1);
        // The account still waiting carries the orange clock on its avatar, beside its "In attesa".
        const auto avatarOf = [verdi](const QString& name) {
            return named<ListTile>(verdi, name)->findChild<TintedIconCircle*>(u"listTileIcon"_s);
        };
        QCOMPARE(avatarOf(u"Paolo Verdi"_s)->cornerMark(), MaterialIcons::access_time);
        QCOMPARE(avatarOf(u"Paolo Verdi"_s)->cornerMarkColour(), AppTheme::color(Palette::orange500));
        QCOMPARE(texts(named<ListTile>(verdi, u"Paolo Verdi"_s), u"pendingBadge"_s),
                 QStringList{u"In attesa"_s});
        QCOMPARE(avatarOf(u"Giulia Verdi"_s)->cornerMark(), char32_t(0));
        QCOMPARE(avatarOf(u"Pia Fumagalli"_s)->cornerMark(), char32_t(0));
        // The delegate is in both families; the approval entry only for the account still waiting.
        QCOMPARE(texts(card(page, u"Famiglia Neri"_s), u"accountNameLabel"_s),
                 (QStringList{u"Marta Neri"_s, u"Pia Fumagalli"_s}));
        QVERIFY(named<MenuButton>(verdi, u"Azioni per Paolo Verdi"_s)->entry(u"Approva Accesso"_s));
        QVERIFY(!named<MenuButton>(verdi, u"Azioni per Giulia Verdi"_s)->entry(u"Approva Accesso"_s));

        // A part of a name finds its family; a first and last name together find nothing.
        QTest::keyClicks(page->searchField()->lineEdit(), u" fumag"_s);
        QTRY_COMPARE(testsupport::sorted(cardTitles(page)),
                     (QStringList{u"Famiglia Neri"_s, u"Famiglia Verdi"_s}));
        page->searchField()->setText(u"giulia verdi"_s);
        QTRY_COMPARE(texts(page, u"emptyTabLabel"_s), QStringList{u"Nessun nucleo familiare trovato."_s});
        page->searchField()->setText(QString());

        page->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(texts(page, u"accountNameLabel"_s).contains(u"Ugo Solo"_s));
        QVERIFY(named<MenuButton>(page, u"Azioni per Ugo Solo"_s)->entry(u"Approva Accesso"_s));

        page->tabBar()->setCurrentIndex(2);
        QTRY_VERIFY(!texts(page, u"duplicatesHeading"_s).isEmpty());
        QCOMPARE(texts(page, u"duplicatesHeading"_s),
                 (QStringList{u"Bambini Duplicati"_s, u"Genitori/Delegati Duplicati"_s}));
        QCOMPARE(testsupport::sorted(texts(page, u"childNameLabel"_s)),
                 (QStringList{u" bruno  ROSSI"_s, u"Bruno Rossi"_s}));
    }

    // A closed card draws its header (title, children, counts) and holds no content until it is opened. A
    // search and a change of the lists keep the view: the same cards, an opened one still open with its
    // content made again from the change, an unchanged one untouched.
    void cardsKeepTheirStateThroughChanges() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        ExpansionCard* neri = nullptr;
        QTRY_VERIFY((neri = closedCard(page, u"Famiglia Neri"_s)));
        QVERIFY(!neri->isExpanded());
        QVERIFY(!neri->body());
        QCOMPARE(texts(neri, u"parentsCountBadge"_s), QStringList{u"1 Genitori"_s});
        QCOMPARE(texts(neri, u"delegatesCountBadge"_s), QStringList{u"1 Delegati"_s});
        QTRY_VERIFY(neri->headerButton()->height() > 0);
        QWidget* header = neri->headerButton();
        for (QLabel* label : header->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(header) || label->text().isEmpty()) continue;
            // Drawn whole inside the header: none squeezed to nothing nor cut by its edge.
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->text()));
            QVERIFY2(header->rect().contains(
                         label->geometry().translated(label->parentWidget()->mapTo(header, QPoint(0, 0)))),
                     qPrintable(label->text()));
        }

        ExpansionCard* verdi = card(page, u"Famiglia Verdi"_s);
        neri->setExpanded(true);
        QVERIFY(neri->body());
        const QPointer<MenuButton> verdiMenu = named<MenuButton>(verdi, u"Azioni per Giulia Verdi"_s);
        QVERIFY(verdiMenu);

        QTest::keyClicks(page->searchField()->lineEdit(), u"ner"_s);
        QTRY_COMPARE(cardTitles(page), QStringList{u"Famiglia Neri"_s});
        QVERIFY(neri->isExpanded());
        page->searchField()->setText(QString());
        QTRY_COMPARE(closedCard(page, u"Famiglia Verdi"_s), verdi);

        // The Neri child renamed: its card follows, open; the Verdi card is not made again.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"k_teo"_s},
                                                             {u"school_id"_s, schoolId()},
                                                             {u"first_name"_s, u"Teodoro"_s}}});
        desk.container().invalidate(supabaseChildrenProvider);
        QTRY_VERIFY(texts(neri, u"childNameLabel"_s).contains(u"Teodoro Neri"_s));
        QCOMPARE(closedCard(page, u"Famiglia Neri"_s), neri);
        QVERIFY(neri->isExpanded());
        QCOMPARE(neri->subtitleLabel()->text(), u"Bambino: Teodoro"_s);
        QVERIFY(verdiMenu);
        QVERIFY(verdi->isExpanded());

        // The delegate no longer collects Teo: the card's badges count again, the same badges, and the
        // header says the new count.
        const QPointer<QLabel> delegates = neri->findChild<QLabel*>(u"delegatesCountBadge"_s);
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"k_teo"_s},
                                                             {u"school_id"_s, schoolId()},
                                                             {u"guardian_ids"_s, QJsonArray{m_neri.id}}}});
        desk.container().invalidate(supabaseChildrenProvider);
        QTRY_COMPARE(texts(neri, u"delegatesCountBadge"_s), QStringList{u"0 Delegati"_s});
        QCOMPARE(neri->findChild<QLabel*>(u"delegatesCountBadge"_s), delegates.data());
        QCOMPARE(texts(neri, u"parentsCountBadge"_s), QStringList{u"1 Genitori"_s});
        QVERIFY2(neri->headerButton()->accessibleDescription().endsWith(u"1 Genitori, 0 Delegati"_s),
                 qPrintable(neri->headerButton()->accessibleDescription()));
        m_server->seed(u"children"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"k_teo"_s},
                                              {u"school_id"_s, schoolId()},
                                              {u"first_name"_s, u"Teo"_s},
                                              {u"guardian_ids"_s, QJsonArray{m_neri.id, m_pia.id}}}});
    }

    // Five hundred families: only the cards near the visible part are made, and the duplicates tab finds
    // every namesake among them (two parents per surname).
    void manyFamiliesMakeOnlyWhatShows() {
        QJsonArray profiles, children;
        for (int i = 0; i < 500; ++i) {
            const QString id = u"bulk_parent_%1"_s.arg(i);
            profiles.append(QJsonObject{{u"id"_s, id},
                                        {u"school_id"_s, schoolId()},
                                        {u"first_name"_s, u"Genitore"_s},
                                        {u"last_name"_s, u"Cognome%1"_s.arg(i / 2)},
                                        {u"email"_s, id + u"@bulk.it"_s},
                                        {u"role"_s, u"PARENT"_s},
                                        {u"is_approved"_s, true}});
            children.append(
                kid(u"bulk_kid_%1"_s.arg(i), id, {id}, u"Bimbo%1"_s.arg(i), u"Cognome%1"_s.arg(i)));
        }
        m_server->seed(u"profiles"_s, profiles);
        m_server->seed(u"children"_s, children);
        const auto cleanUp = qScopeGuard([&] {
            for (const QString& table : {u"children"_s, u"profiles"_s})
                m_server->send("DELETE", u"/rest/v1/"_s + table + u"?id=like.bulk_*"_s,
                               m_server->headersFor(m_server->serviceKey()));
        });
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        auto* tabs = qobject_cast<FamilyTabs*>(page->body()->view());
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->familyList()->items().size() > 500);
        QVERIFY2(tabs->familyList()->madeRowCount() < 100,
                 qPrintable(QString::number(tabs->familyList()->madeRowCount())));
        page->tabBar()->setCurrentIndex(2);
        QTRY_VERIFY(texts(page, u"duplicatesHeading"_s).contains(u"Genitori/Delegati Duplicati"_s));
        page->searchField()->setText(u"cognome249"_s);
        QTRY_COMPARE(texts(page, u"accountNameLabel"_s),
                     (QStringList{u"Genitore Cognome249"_s, u"Genitore Cognome249"_s}));
    }

    // "Nuovo Bambino" opens the enrolment form in the administrator's mode over this page: parents only to
    // choose from, nothing written before one is chosen, then the child is the chosen parent's, with the
    // guardians of that parent's first child and no class.
    void newChildIsEnrolledForTheChosenParent() {
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        page->addButton()->click();
        ListTile* entry = nullptr;
        QTRY_VERIFY((entry = named<ListTile>(desk.window(), u"Nuovo Bambino"_s)));
        QTest::mouseClick(entry, Qt::LeftButton);
        EnrollmentFormScreen* form = nullptr;
        QTRY_VERIFY((form = desk.page<EnrollmentFormScreen>()));
        QVERIFY(form->isAdminMode());
        QVERIFY(!form->childToEdit());
        QTRY_VERIFY(form->parentPicker());
        QStringList choices;
        for (int i = 0; i < form->parentPicker()->count(); ++i)
            choices.append(form->parentPicker()->itemText(i));
        QVERIFY2(choices.contains(u"Neri Marta (neri@neri.it)"_s), qPrintable(choices.join(u" | "_s)));
        QVERIFY2(!choices.join(u' ').contains(u"Fumagalli"_s), qPrintable(choices.join(u" | "_s)));
        QCOMPARE(form->parentPicker()->currentIndex(), -1);

        form->field(u"firstName"_s)->setText(u"Nina"_s);
        form->field(u"lastName"_s)->setText(u"Neri"_s);
        form->genderComboBox()->setCurrentIndex(1);
        form->birthDateButton()->setDate(QDate(2024, 2, 29));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(desk.messages(), QStringList{u"Seleziona il genitore a cui assegnare il bambino."_s});
        testsupport::settle(*m_server);
        QVERIFY(m_server->rows(u"children"_s, u"first_name=eq.Nina"_s).isEmpty());

        form->parentPicker()->setCurrentIndex(form->parentPicker()->findData(m_neri.id));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.page<AdminParentsScreen>());
        QVERIFY(desk.messages().contains(u"Bambino iscritto con successo!"_s));
        const QJsonArray stored = m_server->rows(u"children"_s, u"first_name=eq.Nina"_s);
        QCOMPARE(stored.size(), 1);
        const ChildProfile nina = ChildProfile::fromJson(stored.first().toObject());
        QCOMPARE(nina.parentId, m_neri.id);
        QCOMPARE(nina.guardianIds, (QStringList{m_neri.id, m_pia.id}));
        QCOMPARE(nina.assignedClassId, std::nullopt);
        QCOMPARE(nina.childInfo.dateOfBirth.date(), QDate(2024, 2, 29));
        // The families page shows the new child in the Neri family.
        QTRY_VERIFY(texts(card(page, u"Famiglia Neri"_s), u"childNameLabel"_s).contains(u"Nina Neri"_s));

        const auto removed = removeRow(u"children"_s, nina.id);
        QVERIFY(removed.status < 300);
    }

    void newFamilyMakesAccountThenChild() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        runDetached(page, page->addParent());
        AddParentDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AddParentDialog*>()));
        const QList<std::pair<QString, QString>> typed{{u"parentFirstName"_s, u" Carla "_s},
                                                       {u"parentLastName"_s, u"Bianchi"_s},
                                                       {u"phone"_s, u"333 1"_s},
                                                       {u"residence"_s, u"Via Po 3"_s},
                                                       {u"email"_s, u"carla.bianchi"_s},
                                                       {u"password"_s, u"segreta1"_s},
                                                       {u"billingName"_s, u"Carla Bianchi"_s},
                                                       {u"fiscalCode"_s, u"BNCCRL"_s},
                                                       {u"postCode"_s, u"20100"_s},
                                                       {u"city"_s, u"Milano"_s},
                                                       {u"childFirstName"_s, u"Ivo"_s},
                                                       {u"childLastName"_s, u"Bianchi"_s}};
        for (const auto& [key, text] : typed)
            QTest::keyClicks(dialog->field(key)->lineEdit(), text);
        // The residence typed letter by letter fills the street and the child's address.
        QCOMPARE(dialog->field(u"street"_s)->text(), u"Via Po 3"_s);
        QCOMPARE(dialog->field(u"childAddress"_s)->text(), u"Via Po 3"_s);
        // Without a gender nothing is sent.
        dialog->saveButton()->click();
        QVERIFY(dialog->genderError()->isVisibleTo(dialog));
        dialog->genderPicker()->setCurrentIndex(1);
        dialog->saveButton()->click();
        QTRY_VERIFY(desk.messages().contains(u"Genitore e Bambino creati con successo!"_s));

        // Without a domain of the installation's, the account takes the administrator's own.
        const QString domain = m_school->admin.email.section(u'@', 1);
        const QJsonArray profiles = m_server->rows(u"profiles"_s, u"email=eq.carla.bianchi@"_s + domain);
        QCOMPARE(profiles.size(), 1);
        const QJsonObject parent = profiles.first().toObject();
        QCOMPARE(parent.value(u"first_name"_s).toString(), u"Carla"_s);
        QCOMPARE(parent.value(u"document_id"_s).toString(), u"N/A"_s);
        QCOMPARE(parent.value(u"gender"_s).toString(), u"F"_s);
        QCOMPARE(parent.value(u"address"_s).toString(), u"Via Po 3, 20100 Milano (Italia)"_s);
        QVERIFY(parent.value(u"is_approved"_s).toBool());
        const QString id = parent.value(u"id"_s).toString();
        const QJsonArray children = m_server->rows(u"children"_s, u"parent_id=eq."_s + id);
        QCOMPARE(children.size(), 1);
        const QJsonObject child = children.first().toObject();
        QCOMPARE(child.value(u"first_name"_s).toString(), u"Ivo"_s);
        QCOMPARE(child.value(u"guardian_ids"_s).toArray(), QJsonArray{id});
        QCOMPARE(child.value(u"allergies_and_notes"_s).toString(), u"Nessuna"_s);
        QTRY_VERIFY(card(page, u"Famiglia Bianchi"_s));
        QTRY_COMPARE(texts(card(page, u"Famiglia Bianchi"_s), u"headBadge"_s).size(), 1);
    }

    // The child stored but its answer lost on the way back: saving again finds the account already linked
    // to that child, both this sheet's own, and says it is done; one account, one child.
    void newFamilySavedAgainAfterALostAnswer() {
        bool lost = false;
        testsupport::RefusingFront front(*m_server, [this, &lost](const server::HttpExchange& e) {
            if (lost || e.method != "POST" || !e.path.endsWith(u"/children"_s)) return false;
            lost = true;
            m_server->backend().handle(e);
            return true;
        });
        testsupport::ScreenHarness desk(front.client(m_school->admin));
        auto* page = familiesPage(desk);
        runDetached(page, page->addParent());
        AddParentDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AddParentDialog*>()));
        for (const QString& key : {u"parentFirstName"_s, u"parentLastName"_s, u"phone"_s, u"residence"_s,
                                   u"billingName"_s, u"fiscalCode"_s, u"postCode"_s, u"city"_s})
            dialog->field(key)->setText(u"Persa"_s);
        dialog->field(u"childFirstName"_s)->setText(u"Tea"_s);
        dialog->field(u"email"_s)->setText(u"risposta.persa"_s);
        dialog->field(u"password"_s)->setText(u"segreta1"_s);
        dialog->genderPicker()->setCurrentIndex(0);
        dialog->saveButton()->click();
        QTRY_VERIFY(lost && !desk.messages().isEmpty());
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        const QString domain = m_school->admin.email.section(u'@', 1);
        const QJsonArray profiles = m_server->rows(u"profiles"_s, u"email=eq.risposta.persa@"_s + domain);
        QCOMPARE(profiles.size(), 1);
        const QString parentId = profiles.first()[u"id"_s].toString();
        QCOMPARE(m_server->rows(u"children"_s, u"parent_id=eq."_s + parentId).size(), 1);

        dialog->saveButton()->click();
        QTRY_VERIFY(desk.messages().contains(u"Genitore e Bambino creati con successo!"_s));
        QCOMPARE(m_server->rows(u"profiles"_s, u"email=eq.risposta.persa@"_s + domain).size(), 1);
        QCOMPARE(m_server->rows(u"children"_s, u"parent_id=eq."_s + parentId).size(), 1);
    }

    // A full address of a staff member is taken as typed and refused by the key holder.
    void staffEmailRefused() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        runDetached(page, page->addParent());
        AddParentDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AddParentDialog*>()));
        for (const QString& key :
             {u"parentFirstName"_s, u"parentLastName"_s, u"phone"_s, u"residence"_s, u"billingName"_s,
              u"fiscalCode"_s, u"postCode"_s, u"city"_s, u"childFirstName"_s})
            dialog->field(key)->setText(u"X"_s);
        dialog->field(u"email"_s)->setText(m_school->educator.email);
        dialog->field(u"password"_s)->setText(u"segreta1"_s);
        dialog->genderPicker()->setCurrentIndex(0);
        const int before = m_server->rows(u"children"_s).size();
        dialog->saveButton()->click();
        const QString taken = u"Esiste già un account con questa e-mail: cercalo tra le famiglie."_s;
        QTRY_COMPARE(dialog->field(u"email"_s)->errorText(), taken);
        QCOMPARE(desk.messages(), QStringList());
        QVERIFY(desk.window()->findChild<AddParentDialog*>());
        QCOMPARE(m_server->rows(u"children"_s).size(), before);

        // A parent of another family is not taken over either: the profile keeps its name and password.
        const QJsonArray parentBefore = m_server->rows(u"profiles"_s, u"id=eq."_s + m_school->parent.id);
        dialog->field(u"email"_s)->setText(m_school->parent.email);
        dialog->field(u"email"_s)->setErrorText({});
        dialog->saveButton()->click();
        QTRY_COMPARE(dialog->field(u"email"_s)->errorText(), taken);
        QCOMPARE(m_server->rows(u"profiles"_s, u"id=eq."_s + m_school->parent.id), parentBefore);
        QCOMPARE(m_server->rows(u"children"_s).size(), before);
        QVERIFY(!m_server->signInSession(m_school->parent.email, m_school->parent.password).isEmpty());
    }

    void editParentAndResetPassword() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        EditParentDialog* editor = openEditor(desk, page, u"Famiglia Neri"_s, u"Marta Neri"_s);
        // The sign-in e-mail changes with the profile's (the text trimmed).
        editor->field(u"email"_s)->setText(u"  marta@neri.it "_s);
        editor->field(u"phone"_s)->setText(u" 02 123 "_s);
        editor->saveButton()->click();
        QTRY_VERIFY2(desk.messages().contains(u"Dati modificati con successo!"_s),
                     qPrintable(desk.messages().join(u'|')));
        const QJsonObject profile = rowOf(*m_server, u"profiles"_s, m_neri.id);
        QCOMPARE(profile.value(u"email"_s).toString(), u"marta@neri.it"_s);
        QCOMPARE(profile.value(u"phone_number"_s).toString(), u"02 123"_s);

        // The lists reload after the save: the card is made again.
        ExpansionCard* neri = nullptr;
        QTRY_VERIFY((neri = card(page, u"Famiglia Neri"_s)) &&
                    named<MenuButton>(neri, u"Azioni per Marta Neri"_s));
        QVERIFY(chooseFromMenu(neri, u"Azioni per Marta Neri"_s, u"Resetta Password"_s));
        ResetPasswordDialog* reset = nullptr;
        QTRY_VERIFY((reset = desk.window()->findChild<ResetPasswordDialog*>()));
        reset->confirmButton()->click();
        testsupport::letNothingHappen();
        QVERIFY(desk.window()->findChild<ResetPasswordDialog*>());
        reset->passwordField()->setText(u"nuova99"_s);
        reset->confirmButton()->click();
        QTRY_VERIFY(desk.messages().contains(u"Password resettata con successo! Comunicala all'utente."_s));
        QVERIFY(!m_server->signInSession(u"marta@neri.it"_s, u"nuova99"_s)
                     .value(u"access_token"_s)
                     .toString()
                     .isEmpty());
    }

    // The mother changes her telephone while the office edits it and her e-mail: the conflict changes
    // nothing (her old e-mail still signs in, the new one does not); saving again as told replaces the
    // telephone knowingly and only then moves the sign-in to the new e-mail.
    void parentEmailChangesOnlyWithTheGuardedProfile() {
        const auto carla = person(u"PARENT"_s, u"carla@fontana.it"_s, u"Carla"_s, u"Fontana"_s);
        m_server->seed(u"children"_s,
                       QJsonArray{kid(u"k_fontana"_s, carla.id, {carla.id}, u"Ada"_s, u"Fontana"_s)});
        const auto signsIn = [this](const QString& email) {
            try {
                return !m_server->signInSession(email, u"password123"_s)
                            .value(u"access_token"_s)
                            .toString()
                            .isEmpty();
            } catch (const std::exception&) {
                return false;
            }
        };
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        EditParentDialog* editor = openEditor(desk, page, u"Famiglia Fontana"_s, u"Carla Fontana"_s);
        const auto answer =
            m_server->send("PATCH", u"/rest/v1/profiles?id=eq."_s + carla.id,
                           m_server->headersFor(m_server->signIn(carla)), R"({"phone_number":"333 111"})"_ba);
        QCOMPARE(answer.status, 204);

        editor->field(u"email"_s)->setText(u"carla.nuova@fontana.it"_s);
        editor->field(u"phone"_s)->setText(u"02 555"_s);
        editor->saveButton()->click();
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().contains(u"«Telefono» ora è «333 111»"_s),
                 qPrintable(desk.messages().first()));
        QJsonObject profile = rowOf(*m_server, u"profiles"_s, carla.id);
        QCOMPARE(profile.value(u"email"_s).toString(), u"carla@fontana.it"_s);
        QCOMPARE(profile.value(u"phone_number"_s).toString(), u"333 111"_s);
        QVERIFY(signsIn(u"carla@fontana.it"_s));
        QVERIFY(!signsIn(u"carla.nuova@fontana.it"_s));

        QCOMPARE(desk.window()->findChild<EditParentDialog*>(), editor);
        QTRY_VERIFY(editor->saveButton()->isEnabled());
        editor->saveButton()->click();
        QTRY_VERIFY(desk.messages().contains(u"Dati modificati con successo!"_s));
        profile = rowOf(*m_server, u"profiles"_s, carla.id);
        QCOMPARE(profile.value(u"phone_number"_s).toString(), u"02 555"_s);
        QCOMPARE(profile.value(u"email"_s).toString(), u"carla.nuova@fontana.it"_s);
        QVERIFY(signsIn(u"carla.nuova@fontana.it"_s));
        QVERIFY(!signsIn(u"carla@fontana.it"_s));
        // Gone again, family and account: the later cases count the families and the unlinked accounts.
        removeRow(u"children"_s, u"k_fontana"_s);
        removeRow(u"profiles"_s, carla.id);
    }

    // An e-mail another account holds, refused after the profile was written: the page says what was
    // saved and what was not, and the next save sends only the e-mail.
    void refusedEmailAfterTheProfileIsSaid() {
        const auto ivo = person(u"PARENT"_s, u"ivo@galli.it"_s, u"Ivo"_s, u"Galli"_s);
        m_server->seed(u"children"_s, QJsonArray{kid(u"k_galli"_s, ivo.id, {ivo.id}, u"Eva"_s, u"Galli"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        EditParentDialog* editor = openEditor(desk, page, u"Famiglia Galli"_s, u"Ivo Galli"_s);
        editor->field(u"email"_s)->setText(m_giulia.email);
        editor->field(u"address"_s)->setText(u"Via Dante 4"_s);
        editor->saveButton()->click();
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().startsWith(u"Dati salvati, ma l'email non è stata cambiata: "_s),
                 qPrintable(desk.messages().first()));
        const QJsonObject profile = rowOf(*m_server, u"profiles"_s, ivo.id);
        QCOMPARE(profile.value(u"address"_s).toString(), u"Via Dante 4"_s);
        QCOMPARE(profile.value(u"email"_s).toString(), u"ivo@galli.it"_s);
        QTRY_VERIFY(editor->saveButton()->isEnabled());
        clearLog();
        editor->saveButton()->click();
        QTRY_COMPARE(desk.messages().size(), 2);
        QCOMPARE(requests(u"PATCH"_s, u"profiles"_s), 0);
        // Nothing of that press was saved: the page does not say it was.
        QVERIFY2(desk.messages().last().startsWith(u"L'email non è stata cambiata: "_s),
                 qPrintable(desk.messages().last()));
        // Gone again, family and account: the later cases count the families and the unlinked accounts.
        removeRow(u"children"_s, u"k_galli"_s);
        removeRow(u"profiles"_s, ivo.id);
    }

    // The parent was deleted on another PC while the editor was open: the save says so once, the editor
    // closes with what was typed on the clipboard (a second press could only be refused again), and the
    // page re-reads its lists (until then the card still offered the parent).
    void editorOfAParentDeletedMeanwhile() {
        const auto sara = person(u"PARENT"_s, u"sara@bassi.it"_s, u"Sara"_s, u"Bassi"_s);
        m_server->seed(u"children"_s,
                       QJsonArray{kid(u"k_bassi"_s, sara.id, {sara.id}, u"Rita"_s, u"Bassi"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        EditParentDialog* editor = openEditor(desk, page, u"Famiglia Bassi"_s, u"Sara Bassi"_s);
        removeRow(u"profiles"_s, sara.id);
        testsupport::letNothingHappen();
        QVERIFY(named<MenuButton>(card(page, u"Famiglia Bassi"_s), u"Azioni per Sara Bassi"_s));
        editor->field(u"phone"_s)->setText(u"02 999"_s);
        editor->saveButton()->click();
        QTRY_COMPARE(
            desk.messages(),
            QStringList{u"L'account è stato eliminato nel frattempo da qualcun altro: la scheda si chiude "
                        "e i dati scritti sono stati copiati negli appunti."_s});
        QTRY_VERIFY(!desk.window()->findChild<EditParentDialog*>());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Nome: Sara\nCognome: Bassi\nEmail: sara@bassi.it\nTelefono: 02 999"_s);
        QVERIFY(rowOf(*m_server, u"profiles"_s, sara.id).isEmpty());
        QTRY_VERIFY(!named<MenuButton>(page, u"Azioni per Sara Bassi"_s));
        removeRow(u"children"_s, u"k_bassi"_s);
    }

    // The search reaches the other two tabs too: an unlinked account and the twin children, by part of a
    // name; what matches nothing shows each tab's own empty text.
    void searchOnEveryTab_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("unlinked") << 1 << u"sol"_s << u"accountNameLabel"_s << QStringList{u"Ugo Solo"_s};
        QTest::newRow("unlinked, no match")
            << 1 << u"zzz"_s << u"emptyTabLabel"_s << QStringList{u"Nessun utente non associato trovato."_s};
        QTest::newRow("twins") << 2 << u"BRUNO"_s << u"childNameLabel"_s
                               << QStringList{u" bruno  ROSSI"_s, u"Bruno Rossi"_s};
        QTest::newRow("twins, no match")
            << 2 << u"zzz"_s << u"emptyTabLabel"_s << QStringList{u"Nessun duplicato rilevato."_s};
    }
    void searchOnEveryTab() {
        QFETCH(int, tab);
        QFETCH(QString, term);
        QFETCH(QString, label);
        QFETCH(QStringList, found);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        page->tabBar()->setCurrentIndex(tab);
        page->searchField()->setText(term);
        QTRY_COMPARE(testsupport::sorted(texts(page, label)), found);
    }

    // Ugo Solo, waiting and linked to nobody: approved from the unlinked tab, then linked to the Neri
    // child, after which he is a member of that family and no longer unlinked.
    void approveThenLinkToFamily() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(chooseFromMenu(page, u"Azioni per Ugo Solo"_s, u"Approva Accesso"_s));
        QTRY_VERIFY(desk.messages().contains(u"Genitore approvato!"_s));
        QVERIFY(rowOf(*m_server, u"profiles"_s, m_loner.id).value(u"is_approved"_s).toBool());
        QTRY_VERIFY(named<MenuButton>(page, u"Azioni per Ugo Solo"_s) &&
                    !named<MenuButton>(page, u"Azioni per Ugo Solo"_s)->entry(u"Approva Accesso"_s));

        QVERIFY(chooseFromMenu(page, u"Azioni per Ugo Solo"_s, u"Associa a Famiglia"_s));
        AssignToFamilyDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AssignToFamilyDialog*>()));
        QCheckBox* teo = nullptr;
        // The families of the list start folded: the box is found by its text.
        QTRY_VERIFY([&] {
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>(u"childCheckBox"_s))
                if (box->text() == u"Teo Neri"_s) teo = box;
            return teo != nullptr;
        }());
        // Every family entry draws its header whole and stays inside the dialog's width.
        QTRY_VERIFY(teo->window()->isVisible());
        for (ExpansionCard* entry : dialog->findChildren<ExpansionCard*>(u"assignFamilyCard"_s)) {
            QLabel* title = entry->titleLabel();
            QVERIFY(title->isVisibleTo(dialog) && title->text().startsWith(u"Famiglia "_s));
            QTRY_VERIFY(title->height() >= title->sizeHint().height());
            QVERIFY(entry->subtitleLabel()->text().endsWith(u" Bambini"_s));
            const QPoint left = entry->mapTo(dialog, QPoint(0, 0));
            QVERIFY2(left.x() >= 0 && left.x() + entry->width() <= dialog->width(),
                     qPrintable(title->text()));
        }
        QVERIFY(!dialog->confirmButton()->isEnabled());
        teo->click();
        QVERIFY(dialog->confirmButton()->isEnabled());
        dialog->confirmButton()->click();
        QTRY_VERIFY(desk.messages().contains(u"Utente associato con successo!"_s));
        QTRY_VERIFY(!desk.window()->findChild<AssignToFamilyDialog*>());
        const QJsonArray guardians =
            rowOf(*m_server, u"children"_s, u"k_teo"_s).value(u"guardian_ids"_s).toArray();
        QVERIFY(guardians.contains(m_loner.id));
        QVERIFY(guardians.contains(m_neri.id));

        QTRY_COMPARE(texts(page, u"emptyTabLabel"_s), QStringList{u"Nessun utente non associato trovato."_s});
        page->tabBar()->setCurrentIndex(0);
        QTRY_VERIFY(texts(card(page, u"Famiglia Neri"_s), u"accountNameLabel"_s).contains(u"Ugo Solo"_s));
    }

    // A refused approval is shown and changes nothing; a refused deletion keeps the account.
    void refusedActionsAreShown_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("name");
        QTest::newRow("approve") << u"Approva Accesso"_s << QByteArray("PATCH") << u"Ada"_s;
        QTest::newRow("delete") << u"Elimina Account"_s << QByteArray("DELETE") << u"Eva"_s;
    }
    void refusedActionsAreShown() {
        QFETCH(QString, entry);
        QFETCH(QByteArray, method);
        QFETCH(QString, name);
        const auto waiting = person(u"PARENT"_s, name.toLower() + u"@attesa.it"_s, name, u"Attesa"_s, false);
        testsupport::RefusingFront front(*m_server, [method](const server::HttpExchange& e) {
            return e.method == method && e.path.endsWith(u"/profiles"_s);
        });
        auto desk = adminThrough(front);
        auto* page = familiesPage(*desk);
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(chooseFromMenu(page, u"Azioni per "_s + name + u" Attesa"_s, entry));
        if (entry == u"Elimina Account"_s) confirm(*desk);
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(!desk->messages().contains(u"Genitore approvato!"_s));
        const QJsonObject row = rowOf(*m_server, u"profiles"_s, waiting.id);
        QVERIFY(!row.isEmpty());
        QVERIFY(!row.value(u"is_approved"_s).toBool());
    }

    // The child menu's deletion takes the one child only; its family's accounts stay.
    void deleteOneChildFromItsFamily() {
        m_server->seed(u"children"_s,
                       QJsonArray{kid(u"k_ada"_s, m_neri.id, {m_neri.id}, u"Ada"_s, u"Neri"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        ExpansionCard* neri = nullptr;
        QTRY_VERIFY((neri = card(page, u"Famiglia Neri"_s)) &&
                    named<MenuButton>(neri, u"Azioni per Ada Neri"_s));
        QVERIFY(chooseFromMenu(neri, u"Azioni per Ada Neri"_s, u"Elimina"_s));
        confirm(desk);
        QTRY_VERIFY(desk.messages().contains(u"Bambino eliminato."_s));
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_ada"_s).isEmpty());
        QVERIFY(!rowOf(*m_server, u"children"_s, u"k_teo"_s).isEmpty());
        QVERIFY(!rowOf(*m_server, u"profiles"_s, m_neri.id).isEmpty());
    }

    // The administrator links `name` to the child `childName` through "Associa a Famiglia".
    void associate(testsupport::ScreenHarness& desk, QWidget* page, const QString& name,
                   const QString& childName) {
        QTRY_VERIFY(named<MenuButton>(page, u"Azioni per "_s + name));
        QVERIFY(chooseFromMenu(page, u"Azioni per "_s + name, u"Associa a Famiglia"_s));
        AssignToFamilyDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = desk.window()->findChild<AssignToFamilyDialog*>()));
        QCheckBox* box = nullptr;
        QTRY_VERIFY([&] {
            for (QCheckBox* each : dialog->findChildren<QCheckBox*>(u"childCheckBox"_s))
                if (each->text() == childName) box = each;
            return box != nullptr;
        }());
        box->click();
        dialog->confirmButton()->click();
        QTRY_VERIFY(!desk.window()->findChild<AssignToFamilyDialog*>());
    }
    void seedDiary(const QString& id, const QString& childId) {
        m_server->seed(u"daily_events"_s,
                       QJsonArray{testsupport::diaryRow(
                           id, schoolId(), childId, QDateTime(QDate(2025, 3, 4), QTime(12, 0)), u"meal"_s,
                           u"Pranzo"_s, {.description = u"Tutto"_s, .author = m_school->admin.id})});
    }

    // Two families each lose their only parent ("Elimina Account") and are each given a new one
    // ("Associa a Famiglia"): two cards, each named after its own parent, and deleting one leaves every
    // row of the other (child, account and its sign-in, diary) in place, and no row naming its own child.
    void familiesThatLostTheirParentStayApart() {
        const auto anna = person(u"PARENT"_s, u"anna@ferri.it"_s, u"Anna"_s, u"Ferri"_s);
        const auto paolo = person(u"PARENT"_s, u"paolo@ferri.it"_s, u"Paolo"_s, u"Ferri"_s);
        const auto piero = person(u"PARENT"_s, u"piero@moro.it"_s, u"Piero"_s, u"Moro"_s);
        const auto teresa = person(u"PARENT"_s, u"teresa@gallo.it"_s, u"Teresa"_s, u"Gallo"_s);
        m_server->seed(u"children"_s,
                       QJsonArray{kid(u"k_giulia"_s, anna.id, {anna.id}, u"Giulia"_s, u"Ferri"_s),
                                  kid(u"k_pia"_s, piero.id, {piero.id}, u"Pia"_s, u"Moro"_s)});
        seedDiary(u"giulia_pranzo"_s, u"k_giulia"_s);
        seedDiary(u"pia_pranzo"_s, u"k_pia"_s);

        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        for (const QStringList& gone : {QStringList{u"Famiglia Ferri"_s, u"Anna Ferri"_s, anna.id},
                                        QStringList{u"Famiglia Moro"_s, u"Piero Moro"_s, piero.id}}) {
            const QString family = gone.at(0);
            const QString menu = u"Azioni per "_s + gone.at(1);
            QTRY_VERIFY(card(page, family) && named<MenuButton>(card(page, family), menu));
            QVERIFY(chooseFromMenu(card(page, family), menu, u"Elimina Account"_s));
            confirm(desk);
            QTRY_VERIFY(rowOf(*m_server, u"profiles"_s, gone.at(2)).isEmpty());
            QTRY_VERIFY(!named<MenuButton>(page, menu));
        }
        // Each child is left without a head, as the office's deletion keeps a child no guardian can head.
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_giulia"_s).value(u"parent_id"_s).isNull());
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_pia"_s).value(u"parent_id"_s).isNull());
        page->tabBar()->setCurrentIndex(1);
        associate(desk, page, u"Paolo Ferri"_s, u"Giulia Ferri"_s);
        associate(desk, page, u"Teresa Gallo"_s, u"Pia Moro"_s);
        QCOMPARE(rowOf(*m_server, u"children"_s, u"k_giulia"_s).value(u"parent_id"_s).toString(), paolo.id);
        QCOMPARE(rowOf(*m_server, u"children"_s, u"k_pia"_s).value(u"parent_id"_s).toString(), teresa.id);

        page->tabBar()->setCurrentIndex(0);
        QTRY_VERIFY(card(page, u"Famiglia Gallo"_s) &&
                    texts(card(page, u"Famiglia Gallo"_s), u"accountNameLabel"_s).size() == 1);
        QCOMPARE(card(page, u"Famiglia Gallo"_s)->subtitleLabel()->text(), u"Bambino: Pia"_s);
        QCOMPARE(texts(card(page, u"Famiglia Gallo"_s), u"accountNameLabel"_s),
                 QStringList{u"Teresa Gallo"_s});
        QTRY_VERIFY(card(page, u"Famiglia Ferri"_s) &&
                    card(page, u"Famiglia Ferri"_s)->subtitleLabel()->text() == u"Bambino: Giulia"_s);
        QCOMPARE(texts(card(page, u"Famiglia Ferri"_s), u"accountNameLabel"_s),
                 QStringList{u"Paolo Ferri"_s});
        QCOMPARE(texts(card(page, u"Famiglia Ferri"_s), u"headBadge"_s).size(), 1);
        page->searchField()->setText(u"gallo"_s);
        QTRY_COMPARE(cardTitles(page), QStringList{u"Famiglia Gallo"_s});
        page->searchField()->setText(QString());

        deleteFamilyCard(desk, page, u"Famiglia Ferri"_s);
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_giulia"_s).isEmpty());
        QVERIFY(rowOf(*m_server, u"profiles"_s, paolo.id).isEmpty());
        QVERIFY(rowOf(*m_server, u"daily_events"_s, u"giulia_pranzo"_s).isEmpty());
        QCOMPARE(rowOf(*m_server, u"children"_s, u"k_pia"_s).value(u"parent_id"_s).toString(), teresa.id);
        QVERIFY(!rowOf(*m_server, u"profiles"_s, teresa.id).isEmpty());
        QVERIFY(!rowOf(*m_server, u"daily_events"_s, u"pia_pranzo"_s).isEmpty());
        QVERIFY(m_server->backend().accounts().checkCredentials(teresa.email, teresa.password));
        QVERIFY(!m_server->backend().accounts().checkCredentials(paolo.email, paolo.password));
        QTRY_VERIFY(!cardTitles(page).contains(u"Famiglia Ferri"_s));
        QVERIFY(cardTitles(page).contains(u"Famiglia Gallo"_s));
    }

    // The card of the children no adult is linked to: a child associated to a family after the card was
    // drawn is that family's now, and the card's deletion leaves it, with its new parent, and says so.
    void familyDeletionLeavesAChildAssociatedMeanwhile() {
        const auto ivo = person(u"PARENT"_s, u"ivo@sala.it"_s, u"Ivo"_s, u"Sala"_s);
        QJsonObject dario = kid(u"k_solo1"_s, QString(), {}, u"Dario"_s, u"Sala"_s);
        QJsonObject emma = kid(u"k_solo2"_s, QString(), {}, u"Emma"_s, u"Sala"_s);
        dario.insert(u"parent_id"_s, QJsonValue::Null);
        emma.insert(u"parent_id"_s, QJsonValue::Null);
        m_server->seed(u"children"_s, QJsonArray{dario, emma});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        ExpansionCard* orphans = nullptr;
        QTRY_VERIFY((orphans = card(page, u"Famiglia Sala"_s)) &&
                    orphans->subtitleLabel()->text() == u"Bambini: Dario, Emma"_s);
        // Another administrator associates Ivo to Emma.
        auto other = testsupport::clientFor(*m_server, m_school->admin);
        testsupport::await(SupabaseDataService(*other).changeChildGuardian(u"k_solo2"_s, ivo.id, true));

        shownButton(orphans, u"deleteFamilyButton"_s)->click();
        confirm(desk);
        QTRY_VERIFY(desk.messages().contains(StaleWriteError::message()));
        QVERIFY(!desk.messages().contains(u"Nucleo familiare eliminato con successo."_s));
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_solo1"_s).isEmpty());
        QCOMPARE(rowOf(*m_server, u"children"_s, u"k_solo2"_s).value(u"parent_id"_s).toString(), ivo.id);
        QVERIFY(!rowOf(*m_server, u"profiles"_s, ivo.id).isEmpty());
        QTRY_VERIFY(card(page, u"Famiglia Sala"_s) &&
                    card(page, u"Famiglia Sala"_s)->subtitleLabel()->text() == u"Bambino: Emma"_s);
        QCOMPARE(texts(card(page, u"Famiglia Sala"_s), u"accountNameLabel"_s), QStringList{u"Ivo Sala"_s});
    }

    // Last: it deletes the Verdi family. The delegate stays: the Neri child still names her.
    // The family's delegate became a guardian of another family's child after the page was drawn: the
    // deletion, judged by the server as it deletes, keeps that account and the other child's link.
    void familyDeletionKeepsAnAccountLinkedMeanwhile() {
        const auto carlo = person(u"PARENT"_s, u"carlo@conti.it"_s, u"Carlo"_s, u"Conti"_s);
        const auto dora = person(u"DELEGATE"_s, u"dora@conti.it"_s, u"Dora"_s, u"Conti"_s);
        m_server->seed(u"children"_s,
                       QJsonArray{kid(u"k_conti"_s, carlo.id, {carlo.id, dora.id}, u"Gea"_s, u"Conti"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        QTRY_VERIFY(card(page, u"Famiglia Conti"_s));
        const QJsonObject teo = rowOf(*m_server, u"children"_s, u"k_teo"_s);
        QJsonObject linked = teo;
        linked.insert(u"guardian_ids"_s, QJsonArray{m_neri.id, m_pia.id, dora.id});
        m_server->seed(u"children"_s, QJsonArray{linked});

        deleteFamilyCard(desk, page, u"Famiglia Conti"_s);
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_conti"_s).isEmpty());
        QVERIFY(rowOf(*m_server, u"profiles"_s, carlo.id).isEmpty());
        QVERIFY(!rowOf(*m_server, u"profiles"_s, dora.id).isEmpty());
        QCOMPARE(rowOf(*m_server, u"children"_s, u"k_teo"_s).value(u"guardian_ids"_s).toArray().size(), 3);
        m_server->seed(u"children"_s, QJsonArray{teo});
        removeRow(u"profiles"_s, dora.id);
    }

    void familyDeletionKeepsGuardianOfAnotherFamily() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = familiesPage(desk);
        deleteFamilyCard(desk, page, u"Famiglia Verdi"_s);
        QVERIFY(rowOf(*m_server, u"children"_s, u"k_lia"_s).isEmpty());
        QVERIFY(rowOf(*m_server, u"profiles"_s, m_giulia.id).isEmpty());
        QVERIFY(rowOf(*m_server, u"profiles"_s, m_paolo.id).isEmpty());
        QVERIFY(!rowOf(*m_server, u"profiles"_s, m_pia.id).isEmpty());
        QVERIFY(!rowOf(*m_server, u"children"_s, u"k_teo"_s).isEmpty());
        QTRY_VERIFY(!cardTitles(page).contains(u"Famiglia Verdi"_s));
    }
};

PIMBROOK_TEST_CLASS(AdminParentsTest)
#include "test_admin_parents.moc"
