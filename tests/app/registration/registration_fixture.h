/*
 * Shared setup and helpers for the registration tests. A Fixture owns the in-process server with
 * its seeded school and users, the request log and the preferences directory, and builds the page
 * in either mode. Test classes build one Fixture per class and call reset() before each test;
 * reset() clears preferences and the log but leaves server rows in place, so family() hands out
 * e-mails that no earlier test used. A test opens the page, fills the steps with the fill helpers,
 * waits for settled(), then drives the wizard with pressThrough() or single presses and inspects
 * rows and counters.
 */
#pragma once

// A school on the in-process server with its administrator and one family already registered, fresh
// preferences per test, and the registration page shown in a window through a router: "/register"
// (self-registration, opened over "/login") or "/admin_register" (administrator mode, over "/admin").
// Every request the server answers is kept in `log`, so tests can tell what reached it.

#include "../auth/auth_fixture.h"
#include "screens/registration/billing_step.h"
#include "screens/registration/child_step.h"
#include "screens/registration/email_check_field.h"
#include "screens/registration/parent_step.h"
#include "screens/registration/registration_fields.h"
#include "screens/registration/second_parent_form.h"
#include "screens/registration/unified_registration_screen.h"
#include "widgets/text_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace registrationtest {

using namespace Qt::StringLiterals;
using authtest::await;
using authtest::Harness;

// Used both as the school's id on the server and as the school code typed in the parent step;
// children() and newProfiles() filter on it.
inline const QString schoolId = u"school_sun"_s;
// Belongs to takenParent from the constructor, so the live check and the submission both see it as
// in use.
inline const QString takenEmail = u"taken@girasole.it"_s;

// What a family types, all valid; tests change what they are about.
struct Family {
    QString firstEmail = u"anna.rossi@girasole.it"_s;
    QString firstPassword = u"segreta1"_s;
    QString residence = u"Via Roma 1, Milano"_s;
    // Billing address parts; the submission test expects them written trimmed as "street, postCode
    // city (country)".
    QString street = u"Via Roma 1"_s, postCode = u"20100"_s, city = u"Milano"_s, country = u"Italia"_s;
    bool withSecond = false;
    QString secondEmail = u"luca.bianchi@girasole.it"_s;
    QString secondPassword = u"segreta2"_s;
};

class Fixture {
public:
    std::unique_ptr<testsupport::TestServer> server;
    // admin signs in for administrator mode; together with takenParent they are the school's two
    // seeded profiles that newProfiles() subtracts.
    testsupport::SeededUser admin, takenParent;
    QStringList log;
    QTemporaryDir prefsDir;
    // Counter behind family(); it is never reset, so each call within one Fixture's life gives new
    // addresses.
    int families = 0;

    Fixture() {
        server = std::make_unique<testsupport::TestServer>();
        server->createSchool(u"Girasole"_s, schoolId);
        admin = server->createUser(schoolId, u"ADMIN"_s, u"admin@girasole.it"_s);
        takenParent = server->createUser(schoolId, u"PARENT"_s, takenEmail);
        // The sink appends to this Fixture's log, so the lambda keeps `this` for as long as the
        // server calls it.
        server->setLogSink([this](const QString& line) { log.append(line); });
    }

    // Server rows survive reset(), so accounts and children from earlier tests stay visible to
    // later ones.
    void reset() {
        authtest::resetPreferences(prefsDir);
        log.clear();
    }

    // A family whose e-mails no other test uses.
    Family family() {
        Family f;
        const QString n = QString::number(++families);
        f.firstEmail = u"anna.rossi"_s + n + u"@girasole.it"_s;
        f.secondEmail = u"luca.bianchi"_s + n + u"@girasole.it"_s;
        return f;
    }

    // Counts log lines that start with the method and path followed by a blank or '?'. "GET
    // /rest/v1/profiles" matches "GET /rest/v1/profiles?email=eq.x" but not a longer path that
    // shares the prefix. Each matching line adds one through the bool-to-int conversion.
    int requestsTo(const QString& methodAndPath) const {
        int count = 0;
        for (const QString& line : log)
            count += line.startsWith(methodAndPath + u' ') || line.startsWith(methodAndPath + u'?');
        return count;
    }
    // The live e-mail check's lookups, which the wizard test counts as questions.
    int emailLookups() const { return requestsTo(u"GET /rest/v1/profiles"_s); }
    // Account creations; a refused registration must leave this at zero.
    int accountCalls() const { return requestsTo(u"POST /functions/v1/account-admin"_s); }

    QJsonArray profiles(const QString& email) { return server->rows(u"profiles"_s, u"email=eq."_s + email); }
    QJsonArray children() { return server->rows(u"children"_s, u"school_id=eq."_s + schoolId); }
    // Everything of the school's profiles except the two seeded ones.
    int newProfiles() { return server->rows(u"profiles"_s, u"school_id=eq."_s + schoolId).size() - 2; }

    // The page in its mode, in a window; the administrator's client is signed in.
    std::unique_ptr<Harness> open(bool adminMode) {
        // Each call gets its own client. In administrator mode the client signs in and waits
        // before the page is built, so the screen starts with a signed-in client.
        auto client = authtest::clientFor(*server);
        if (adminMode) await(SupabaseAuthService(*client).signIn(admin.email, admin.password));
        // Route shown beneath the registration page; the tests expect the router to end on it
        // after a successful registration.
        const QString below = adminMode ? u"/admin"_s : u"/login"_s;
        const QString path = adminMode ? u"/admin_register"_s : u"/register"_s;
        auto h = std::make_unique<Harness>(
            client, below,
            QList<QPair<QString, Harness::Builder>>{{path,
                                                     [adminMode](const ScreenContext& c) -> QWidget* {
                                                         return new UnifiedRegistrationScreen(adminMode, c);
                                                     }},
                                                    {u"/admin"_s, [](const ScreenContext&) -> QWidget* {
                                                         auto* page = new QWidget;
                                                         page->setObjectName(u"/admin"_s);
                                                         return page;
                                                     }}});
        // The push result is not needed; tests reach the page through pageOf().
        auto pushed = h->router().push(path);
        Q_UNUSED(pushed)
        return h;
    }
};

// pressThrough() treats a null result, or a page other than the one it pressed, as the page having
// been left.
inline UnifiedRegistrationScreen* pageOf(const Harness& h) {
    return h.page<UnifiedRegistrationScreen>();
}

// Waits until no e-mail question is pending or due.
inline bool settled(UnifiedRegistrationScreen* page) {
    // Both e-mail fields are checked, including the second parent's while its form is switched
    // off.
    return !page->parentStep()->email()->isChecking() &&
           !page->childStep()->secondParent()->email()->isChecking();
}

inline void fillParent(UnifiedRegistrationScreen* page, const Family& f) {
    ParentStep* p = page->parentStep();
    p->setSchoolCode(schoolId);
    p->setValue({.documentId = u"CA12345"_s,
                 .email = f.firstEmail,
                 .firstName = u"Anna"_s,
                 .lastName = u"Rossi"_s,
                 .password = f.firstPassword,
                 .phone = u"3331112222"_s,
                 .address = f.residence,
                 .gender = u"F"_s,
                 .relation = u"Madre"_s});
}

inline void fillBilling(UnifiedRegistrationScreen* page, const Family& f) {
    BillingStep* b = page->billingStep();
    // The blanks around the holder stay in the field; the written billing_name is trimmed.
    b->holder()->setText(u"  Anna Rossi SRL "_s);
    b->fiscalCode()->setText(u"RSSNNA80A41F205X"_s);
    b->street()->setText(f.street);
    b->postCode()->setText(f.postCode);
    b->city()->setText(f.city);
    b->country()->setText(f.country);
    b->vatNumber()->setText(u"IT01234567890"_s);
    // Whitespace only, which the submission writes as null.
    b->sdiCode()->setText(u"   "_s); // blank: left out
    b->pec()->setText(u"anna@pec.it"_s);
}

inline void fillChild(UnifiedRegistrationScreen* page, const Family& f) {
    ChildStep* c = page->childStep();
    c->firstName()->setText(u"Giulia"_s);
    c->lastName()->setText(u"Rossi"_s);
    c->fiscalCode()->setText(u"RSSGLI20A41F205Y"_s);
    c->address()->setText(u"Via Roma 1, Milano"_s);
    c->notes()->setText(u"Nessuna"_s);
    c->gender()->setValue(u"F"_s);
    c->setDateOfBirth(QDateTime(QDate(2021, 3, 4), QTime(0, 0)));
    // The switch is set before the second parent's values. With it off, the function returns here
    // and that form stays empty.
    c->secondParentSwitch()->setChecked(f.withSecond);
    if (!f.withSecond) return;
    c->secondParent()->setValue({.documentId = {},
                                 .email = f.secondEmail,
                                 .firstName = u"Luca"_s,
                                 .lastName = u"Bianchi"_s,
                                 .password = f.secondPassword,
                                 .phone = u"3334445555"_s,
                                 .fiscalCode = u"BNCLCU79B12F205Z"_s,
                                 .address = u"Via Verdi 2, Milano"_s,
                                 .gender = u"M"_s,
                                 .relation = u"Padre"_s});
}

// All three steps are filled before any press, so each press only validates and moves on. Callers
// then wait for settled() so that no e-mail question is outstanding when they press.
inline void fillAll(UnifiedRegistrationScreen* page, const Family& f) {
    fillParent(page, f);
    fillBilling(page, f);
    fillChild(page, f);
}

// Presses the main button until the wizard stops moving (a refusal) or leaves the last step.
inline void pressThrough(Harness& h) {
    // Three presses cover the three steps: step 0 to 1, step 1 to 2, and the last press submits.
    // The loop stops when the page is gone or replaced, or when a press leaves the step unchanged,
    // as a refusal or a failed submission does.
    for (int press = 0; press < 3; ++press) {
        UnifiedRegistrationScreen* page = pageOf(h);
        if (!page) return;
        const int step = page->currentStep();
        await(page->nextPage());
        if (pageOf(h) != page || page->currentStep() == step) return;
    }
}

// Error texts shown under the fields of the page.
inline QStringList fieldErrors(UnifiedRegistrationScreen* page) {
    // Every TextField of the page counts, including those on steps not shown, so an error is found
    // wherever it appears.
    QStringList errors;
    for (auto* field : page->findChildren<TextField*>())
        if (!field->errorText().isEmpty()) errors.append(field->errorText());
    return errors;
}

} // namespace registrationtest
