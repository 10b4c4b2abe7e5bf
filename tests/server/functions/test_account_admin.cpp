/*
 * Drives the account-admin function over HTTP against a TestServer holding two schools and one
 * target parent, all recreated for every test. Requests are built from per-operation default
 * bodies merged with per-row overrides, and are sent with a bearer token chosen by caller name. A
 * Snapshot of profiles, account count, registration count, and the target's e-mail and password is
 * taken before a request. It must be unchanged after every refusal and must differ after every
 * permitted call in whoMayCall. The tests cover who may call each operation, which profile columns
 * a sign-up writes, when an existing e-mail's account is reused, what deleting a person removes,
 * the exact error texts, and the public child registration opened by some family sign-ups.
 */
#include "test_registry.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::HttpReply;
using testsupport::SeededUser;
using testsupport::TestServer;

namespace {

const QString kSchoolA = u"school-a"_s;
const QString kSchoolB = u"school-b"_s;
// The target's password is compared by every snapshot, which shows whether a request changed it.
const QString kTargetPassword = u"vecchia-password"_s;

// These answers from the account layer come back embedded unchanged after a prefix such as Signup
// failed:, as the accountFailures rows show.
const QString kWeakPasswordJson =
    uR"({"code":422,"error_code":"weak_password","msg":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})"_s;
const QString kEmailExistsJson =
    uR"({"code":422,"error_code":"email_exists","msg":"A user with this email address has already been registered"})"_s;

// Keys in overrides replace those in base. An override whose value is null is inserted as null
// rather than removing the key, which is how rows blank out a required field.
QJsonObject merged(QJsonObject base, const QJsonObject& overrides) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The default body signs up a valid PARENT of school A. With no is_approved key, it asks for the
// default approval, which whoMayCall shows only an administrator may get.
QJsonObject familyBody(const QJsonObject& overrides = {}) {
    return merged({{u"op"_s, u"sign_up_family"_s},
                   {u"email"_s, u"nuovo.genitore@example.it"_s},
                   {u"password"_s, u"segreta123"_s},
                   {u"first_name"_s, u"Giulia"_s},
                   {u"last_name"_s, u"Verdi"_s},
                   {u"phone_number"_s, u"3331234567"_s},
                   {u"document_id"_s, u"CA1234567"_s},
                   {u"role"_s, u"PARENT"_s},
                   {u"school_id"_s, kSchoolA}},
                  overrides);
}

QJsonObject educatorBody(const QJsonObject& overrides = {}) {
    return merged({{u"op"_s, u"sign_up_educator"_s},
                   {u"email"_s, u"laura.bianchi@example.it"_s},
                   {u"password"_s, u"segreta123"_s},
                   {u"first_name"_s, u"Laura"_s},
                   {u"last_name"_s, u"Bianchi"_s},
                   {u"phone_number"_s, u"3470000000"_s},
                   {u"gender"_s, u"F"_s},
                   {u"school_id"_s, kSchoolA}},
                  overrides);
}

// The three named operations get their own defaults, and any other op gets a password body, the
// shape reset_password needs. The placeholder $target is swapped for the real target id by the
// test that sends the body.
QJsonObject bodyFor(const QString& op, const QJsonObject& overrides) {
    if (op == u"sign_up_family") return familyBody(overrides);
    if (op == u"sign_up_educator") return educatorBody(overrides);
    if (op == u"update_email")
        return merged({{u"op"_s, op}, {u"user_id"_s, u"$target"_s}, {u"email"_s, u"nuova.mail@example.it"_s}},
                      overrides);
    return merged({{u"op"_s, op}, {u"user_id"_s, u"$target"_s}, {u"password"_s, u"nuova-password"_s}},
                  overrides);
}

// Every refusal from the function is an object with a single error key holding the message.
QJsonObject error(const QString& message) {
    return {{u"error"_s, message}};
}

// What a refused request must leave exactly as it was.
struct Snapshot {
    // Profiles are ordered by id, so row order alone cannot make two snapshots differ.
    QJsonArray profiles;
    int accounts = 0;
    int registrations = 0;
    // Empty when the target's account no longer exists.
    QString targetEmail;
    // True while the target's account still accepts kTargetPassword.
    bool targetPasswordKept = false;

    // The defaulted comparison compares every field, so any one change makes two snapshots
    // unequal.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

// The key holder over real HTTP: who may run which operation, the rows and accounts it
// writes, the reuse of existing profiles and accounts, and its exact error answers.
class AccountAdminTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    SeededUser m_target; // a parent of school A that update_email and reset_password act on

    // Each call creates a new user from the kinds table. Its e-mail is the name with spaces turned
    // to dots, at the example domain, and its password is fixed. An unknown name gives a default
    // Kind with an empty role, which the assert catches in debug builds.
    SeededUser user(const QString& name) {
        struct Kind {
            QString school, role;
            bool approved;
        };
        static const QHash<QString, Kind> kinds{
            {u"admin"_s, {kSchoolA, u"ADMIN"_s, true}},
            {u"other admin"_s, {kSchoolB, u"ADMIN"_s, true}},
            {u"parent"_s, {kSchoolA, u"PARENT"_s, true}},
            {u"educator"_s, {kSchoolA, u"EDUCATOR"_s, true}},
            {u"delegate"_s, {kSchoolA, u"DELEGATE"_s, true}},
            {u"unapproved parent"_s, {kSchoolA, u"PARENT"_s, false}},
            {u"unapproved admin"_s, {kSchoolA, u"ADMIN"_s, false}},
        };
        const Kind kind = kinds.value(name);
        Q_ASSERT(!kind.role.isEmpty());
        return m_server->createUser(kind.school, kind.role,
                                    QString(name).replace(u' ', u'.') + u"@example.it"_s, u"password123"_s,
                                    kind.approved);
    }

    // The bearer token for a caller: a user's session, the service key, or none (anon key).
    QString tokenFor(const QString& caller) {
        if (caller == u"anon") return {};
        if (caller == u"service") return m_server->serviceKey();
        // A signed-in caller is a new user of that kind, made for this call, so its token belongs
        // to no one else in the test.
        return m_server->signIn(user(caller));
    }

    // The body is serialised as compact JSON and sent as a POST to the function's path.
    HttpReply call(const QString& token, const QJsonObject& body) {
        return callRaw(token, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // Lets invalidRequests send bodies that are not JSON at all.
    HttpReply callRaw(const QString& token, const QByteArray& body) {
        return m_server->send("POST", u"/functions/v1/account-admin"_s, m_server->headersFor(token), body);
    }

    // Returns an empty object when no profile has that id, which tests use to show a row is gone.
    QJsonObject profile(const QString& id) {
        const QJsonArray rows = m_server->rows(u"profiles"_s, u"select=*&id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // Counts the rows of the public child registration table directly in the database. It gives -1
    // if the query yields no row.
    int registrations() {
        QSqlQuery query(m_server->backend().database().connection());
        query.exec(u"SELECT COUNT(*) FROM auth_public_registrations"_s);
        return query.next() ? query.value(0).toInt() : -1;
    }

    // Asks the account store directly rather than going over HTTP, so it checks the stored e-mail
    // and password without opening a session.
    bool canSignIn(const QString& email, const QString& password) {
        return m_server->backend().accounts().checkCredentials(email, password).has_value();
    }

    // Returns only the status: 200 while the token is accepted, and 401 in
    // reuseOnlyOfAnAccountNobodySignedIn once its session has ended.
    int readsOwnProfile(const QString& token, const QString& id) {
        return m_server
            ->send("GET", u"/rest/v1/profiles?select=id&id=eq."_s + id, m_server->headersFor(token))
            .status;
    }
    // The tests read 400 as a refresh token that no longer works, and 200 as one that still does.
    int refresh(const QString& refreshToken) {
        return m_server
            ->send("POST", u"/auth/v1/token?grant_type=refresh_token"_s, m_server->headersFor(),
                   QJsonDocument(QJsonObject{{u"refresh_token"_s, refreshToken}}).toJson())
            .status;
    }

    // Takes the state a refused request must leave alone. For the target it records both its
    // current e-mail and whether the original password still signs in.
    Snapshot snapshot() {
        auto& accounts = m_server->backend().accounts();
        const auto target = accounts.findById(m_target.id);
        return {m_server->rows(u"profiles"_s, u"select=*&order=id.asc"_s), accounts.count(), registrations(),
                target ? target->email : QString(), accounts.passwordMatches(m_target.id, kTargetPassword)};
    }

private Q_SLOTS:
    // Both schools exist before any test. Only school A has the target parent, whose password is
    // the known kTargetPassword.
    void init() {
        m_server = std::make_unique<TestServer>();
        m_server->createSchool(u"Scuola A"_s, kSchoolA);
        m_server->createSchool(u"Scuola B"_s, kSchoolB);
        m_target = m_server->createUser(kSchoolA, u"PARENT"_s, u"target@example.it"_s, kTargetPassword);
    }
    void cleanup() { m_server.reset(); }

    void whoMayCall_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QJsonObject>("overrides");
        QTest::addColumn<int>("status");

        const QJsonObject unapproved{{u"is_approved"_s, false}};
        const QJsonObject approved{{u"is_approved"_s, true}};
        const QJsonObject inSchoolB{{u"school_id"_s, kSchoolB}};
        const QString family = u"sign_up_family"_s;

        // An anonymous caller may only sign up an unapproved family member of PARENT role. Asking
        // for approval, by default or outright, or asking for a staff role is refused.
        QTest::newRow("family: anonymous, unapproved") << u"anon"_s << family << unapproved << 200;
        QTest::newRow("family: anonymous, approval by default")
            << u"anon"_s << family << QJsonObject() << 403;
        QTest::newRow("family: anonymous, approved") << u"anon"_s << family << approved << 403;
        QTest::newRow("family: anonymous, ADMIN role")
            << u"anon"_s << family << merged(unapproved, {{u"role"_s, u"ADMIN"_s}}) << 403;
        QTest::newRow("family: anonymous, EDUCATOR role")
            << u"anon"_s << family << merged(unapproved, {{u"role"_s, u"EDUCATOR"_s}}) << 403;
        // The service key is not treated as an administrator, so it cannot create approved
        // families.
        QTest::newRow("family: service key is no administrator") << u"service"_s << family << approved << 403;
        // An approved parent may add an unapproved parent or delegate in its own school only.
        // Asking for approval or for school B is refused.
        QTest::newRow("family: parent, unapproved, own school") << u"parent"_s << family << unapproved << 200;
        QTest::newRow("family: parent, delegate of own school")
            << u"parent"_s << family << merged(unapproved, {{u"role"_s, u"DELEGATE"_s}}) << 200;
        QTest::newRow("family: parent, approved") << u"parent"_s << family << approved << 403;
        QTest::newRow("family: parent, other school")
            << u"parent"_s << family << merged(unapproved, inSchoolB) << 403;
        // An administrator may create approved or unapproved families and delegates, but only in
        // its own school and only with the upper-case role names.
        QTest::newRow("family: admin, approved by default") << u"admin"_s << family << QJsonObject() << 200;
        QTest::newRow("family: admin, unapproved") << u"admin"_s << family << unapproved << 200;
        QTest::newRow("family: admin, delegate")
            << u"admin"_s << family << QJsonObject{{u"role"_s, u"DELEGATE"_s}} << 200;
        QTest::newRow("family: admin, lower-case role")
            << u"admin"_s << family << QJsonObject{{u"role"_s, u"parent"_s}} << 403;
        QTest::newRow("family: admin, other school") << u"admin"_s << family << inSchoolB << 403;
        QTest::newRow("family: admin of another school")
            << u"other admin"_s << family << QJsonObject() << 403;
        // Educators, delegates and unapproved users may not sign up families at all, whatever the
        // body asks for.
        QTest::newRow("family: educator") << u"educator"_s << family << unapproved << 403;
        QTest::newRow("family: delegate") << u"delegate"_s << family << unapproved << 403;
        QTest::newRow("family: unapproved parent") << u"unapproved parent"_s << family << unapproved << 403;
        QTest::newRow("family: unapproved admin") << u"unapproved admin"_s << family << QJsonObject() << 403;

        const QString educator = u"sign_up_educator"_s;
        // Only an approved administrator of the same school may hire an educator. Every other
        // caller gets 403.
        QTest::newRow("educator: admin") << u"admin"_s << educator << QJsonObject() << 200;
        QTest::newRow("educator: admin, other school") << u"admin"_s << educator << inSchoolB << 403;
        QTest::newRow("educator: admin of another school")
            << u"other admin"_s << educator << QJsonObject() << 403;
        QTest::newRow("educator: anonymous") << u"anon"_s << educator << QJsonObject() << 403;
        QTest::newRow("educator: parent") << u"parent"_s << educator << QJsonObject() << 403;
        QTest::newRow("educator: educator") << u"educator"_s << educator << QJsonObject() << 403;
        QTest::newRow("educator: unapproved admin")
            << u"unapproved admin"_s << educator << QJsonObject() << 403;

        // For both account operations only an administrator of the target's own school succeeds. A
        // user_id with no profile is refused with the same 403 as a foreign one, not with a
        // separate not-found answer.
        for (const QString& op : {u"update_email"_s, u"reset_password"_s}) {
            const QByteArray prefix = op.toLatin1() + ": ";
            QTest::newRow(prefix + "admin") << u"admin"_s << op << QJsonObject() << 200;
            QTest::newRow(prefix + "admin of another school")
                << u"other admin"_s << op << QJsonObject() << 403;
            QTest::newRow(prefix + "anonymous") << u"anon"_s << op << QJsonObject() << 403;
            QTest::newRow(prefix + "parent") << u"parent"_s << op << QJsonObject() << 403;
            QTest::newRow(prefix + "educator") << u"educator"_s << op << QJsonObject() << 403;
            QTest::newRow(prefix + "delegate") << u"delegate"_s << op << QJsonObject() << 403;
            QTest::newRow(prefix + "unapproved admin") << u"unapproved admin"_s << op << QJsonObject() << 403;
            QTest::newRow(prefix + "admin, no such profile")
                << u"admin"_s << op << QJsonObject{{u"user_id"_s, u"nobody"_s}} << 403;
        }
    }
    void whoMayCall() {
        QFETCH(QString, caller);
        QFETCH(QString, op);
        QFETCH(QJsonObject, overrides);
        QFETCH(int, status);

        const QString token = tokenFor(caller);
        QJsonObject body = bodyFor(op, overrides);
        // The data function cannot know the target's id, so the placeholder is replaced here with
        // the id created in init.
        if (body.value(u"user_id"_s) == u"$target"_s) body.insert(u"user_id"_s, m_target.id);
        const Snapshot before = snapshot();

        const HttpReply reply = call(token, body);
        QCOMPARE(reply.status, status);
        // A refusal must carry the fixed forbidden body and leave the snapshot equal. A success
        // must change it, and a sign-up's returned id must name a written profile.
        if (status == 403) {
            QCOMPARE(reply.object(), error(u"operazione non consentita"_s));
            QVERIFY(snapshot() == before);
        } else {
            QVERIFY(!(snapshot() == before));
            if (op.startsWith(u"sign_up"_s))
                QVERIFY(!profile(reply.object().value(u"id"_s).toString()).isEmpty());
        }
    }

    void familySignUpWritesProfile_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QJsonObject>("overrides");
        QTest::addColumn<QJsonObject>("expected"); // columns of the written profile
        QTest::addColumn<bool>("registered");      // opens the public child registration

        // These optional columns are written as null when the body does not give them.
        const QJsonObject nulls{{u"address"_s, QJsonValue()},    {u"fiscal_code"_s, QJsonValue()},
                                {u"gender"_s, QJsonValue()},     {u"relation"_s, QJsonValue()},
                                {u"vat_number"_s, QJsonValue()}, {u"sdi_code"_s, QJsonValue()},
                                {u"pec"_s, QJsonValue()}};
        // The e-mail is stored trimmed and lower-cased, and billing_name defaults to first name
        // plus last name. This anonymous unapproved sign-up also requires a password change and
        // opens one public child registration.
        QTest::newRow("anonymous: defaults, e-mail normalised")
            << u"anon"_s
            << QJsonObject{{u"email"_s, u"  Nuovo.Genitore@Example.IT "_s},
                           {u"is_approved"_s, false},
                           {u"gender"_s, QJsonValue()}}
            << merged(nulls, {{u"email"_s, u"nuovo.genitore@example.it"_s},
                              {u"school_id"_s, kSchoolA},
                              {u"role"_s, u"PARENT"_s},
                              {u"first_name"_s, u"Giulia"_s},
                              {u"last_name"_s, u"Verdi"_s},
                              {u"phone_number"_s, u"3331234567"_s},
                              {u"document_id"_s, u"CA1234567"_s},
                              {u"is_approved"_s, false},
                              {u"requires_password_change"_s, true},
                              {u"billing_name"_s, u"Giulia Verdi"_s}})
            << true;
        const QJsonObject optionals{{u"address"_s, u"Via Roma 1"_s},
                                    {u"billing_name"_s, u"Studio Verdi"_s},
                                    {u"fiscal_code"_s, u"VRDGLI80A41H501X"_s},
                                    {u"gender"_s, u"F"_s},
                                    {u"pec"_s, u"verdi@pec.it"_s},
                                    {u"relation"_s, u"Madre"_s},
                                    {u"sdi_code"_s, u"ABC1234"_s},
                                    {u"vat_number"_s, u"01234567890"_s}};
        // Every given optional, billing_name included, is stored as sent. An approved account made
        // by an administrator needs no password change and opens no registration.
        QTest::newRow("admin: approved, every optional given")
            << u"admin"_s << optionals
            << merged(optionals, {{u"is_approved"_s, true}, {u"requires_password_change"_s, false}}) << false;
        // A parent adding a delegate gets an unapproved profile that must change its password.
        // Unlike the anonymous sign-up, it opens no registration.
        QTest::newRow("parent: a delegate")
            << u"parent"_s << QJsonObject{{u"role"_s, u"DELEGATE"_s}, {u"is_approved"_s, false}}
            << merged(nulls, {{u"role"_s, u"DELEGATE"_s},
                              {u"is_approved"_s, false},
                              {u"requires_password_change"_s, true},
                              {u"billing_name"_s, u"Giulia Verdi"_s}})
            << false;
    }
    void familySignUpWritesProfile() {
        QFETCH(QString, caller);
        QFETCH(QJsonObject, overrides);
        QFETCH(QJsonObject, expected);
        QFETCH(bool, registered);

        const HttpReply reply = call(tokenFor(caller), familyBody(overrides));
        QCOMPARE(reply.status, 200);
        const QString id = reply.object().value(u"id"_s).toString();
        // The reply holds nothing but the new profile's id.
        QCOMPARE(reply.object(), (QJsonObject{{u"id"_s, id}}));

        const QJsonObject row = profile(id);
        // Only the listed columns are compared, and each failure names its column. Unlisted
        // columns are not checked.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(row.value(it.key()) == it.value(), qPrintable(it.key()));
        // Every row uses the default password, so the account must accept it with the normalised
        // e-mail.
        QVERIFY(canSignIn(u"nuovo.genitore@example.it"_s, u"segreta123"_s));
        QCOMPARE(registrations(), registered ? 1 : 0);
    }

    // A family sign-up of an e-mail someone already holds: only the same caller's retry of the request
    // that made the account (or an account left without a profile) is reused, and then with the password
    // given now; every other e-mail is refused and its account and profile stay as they were.
    void emailStates_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("outcome"); // "new id", "same id" or "refused"

        // Each state is tried by an anonymous caller, a signed-in parent and an administrator.
        // Only own retry depends on the caller: it reuses the account for parent and admin and is
        // refused for anon.
        for (const QString& caller : {u"anon"_s, u"parent"_s, u"admin"_s}) {
            const bool signedIn = caller != u"anon"_s;
            const auto row = [&](const QString& state, const QString& outcome) {
                QTest::newRow(qPrintable(caller + u": "_s + state)) << caller << state << outcome;
            };
            row(u"new"_s, u"new id"_s);
            row(u"own retry"_s, signedIn ? u"same id"_s : u"refused"_s);
            row(u"own, linked to a child"_s, u"refused"_s);
            row(u"other family"_s, u"refused"_s);
            row(u"other family's pending delegate"_s, u"refused"_s);
            row(u"staff"_s, u"refused"_s);
            row(u"other school"_s, u"refused"_s);
            row(u"account without profile"_s, u"same id"_s);
            row(u"deleted"_s, u"new id"_s);
        }
    }
    void emailStates() {
        QFETCH(QString, caller);
        QFETCH(QString, state);
        QFETCH(QString, outcome);

        const QString email = u"esistente@example.it"_s;
        const QString oldPassword = u"prima-pw1"_s;
        const QString token = tokenFor(caller);
        // The caller's own approval flag: only an administrator makes approved accounts.
        const QJsonObject approval =
            caller == u"admin"_s ? QJsonObject() : QJsonObject{{u"is_approved"_s, false}};
        // This first sign-up, with the old password, creates the existing account in the states
        // that need one.
        const QJsonObject first = merged(approval, {{u"email"_s, email}, {u"password"_s, oldPassword}});

        QString existingId;
        // own retry makes the account through the same caller. own, linked to a child also seeds a
        // child that lists the account among its guardians, and that link is enough to refuse
        // reuse.
        if (state == u"own retry" || state == u"own, linked to a child") {
            const HttpReply made = call(token, familyBody(first));
            QCOMPARE(made.status, 200);
            existingId = made.object().value(u"id"_s).toString();
            if (state != u"own retry")
                m_server->seed(u"children"_s, {QJsonObject{{u"first_name"_s, u"Leo"_s},
                                                           {u"school_id"_s, kSchoolA},
                                                           {u"parent_id"_s, m_target.id},
                                                           {u"guardian_ids"_s, QJsonArray{existingId}}}});
        } else if (state == u"other family's pending delegate") {
            const SeededUser otherParent = m_server->createUser(kSchoolA, u"PARENT"_s, u"altro@example.it"_s);
            const HttpReply made =
                call(m_server->signIn(otherParent),
                     familyBody(merged(first, {{u"role"_s, u"DELEGATE"_s}, {u"is_approved"_s, false}})));
            QCOMPARE(made.status, 200);
            existingId = made.object().value(u"id"_s).toString();
        } else if (state == u"account without profile") {
            // An account is created straight in the account store with no profile row. Reuse is
            // allowed, whoever calls.
            server::NewAccount account;
            account.email = email;
            account.password = oldPassword;
            existingId = m_server->backend().accounts().createAccount(account).id;
        } else if (state != u"new") {
            // The remaining states seed a complete approved user holding the e-mail. Its fiscal
            // code is distinctive, so a takeover would show in the profile comparison.
            static const QHash<QString, QPair<QString, QString>> seeded{
                {u"other family"_s, {kSchoolA, u"PARENT"_s}},
                {u"staff"_s, {kSchoolA, u"EDUCATOR"_s}},
                {u"other school"_s, {kSchoolB, u"PARENT"_s}},
                {u"deleted"_s, {kSchoolA, u"DELEGATE"_s}}};
            const auto [school, role] = seeded.value(state);
            existingId = m_server
                             ->createUser(school, role, email, oldPassword, true,
                                          {{u"fiscal_code"_s, u"CF-ORIGINALE"_s}})
                             .id;
            // deleted removes the profile through REST as an administrator of school A. Because
            // the outcome is a new id, deleting the profile must have taken the account with it.
            if (state == u"deleted") {
                const QString admin = caller == u"admin"_s ? token : tokenFor(u"admin"_s);
                QCOMPARE(m_server
                             ->send("DELETE", u"/rest/v1/profiles?id=eq."_s + existingId,
                                    m_server->headersFor(admin))
                             .status,
                         204);
            }
        }
        // For new there is no existing id, and the empty profile stays unused because new never
        // reaches the refusal branch.
        const QJsonObject before = existingId.isEmpty() ? QJsonObject() : profile(existingId);
        const int accountsBefore = m_server->backend().accounts().count();

        // Upper case and blanks: the e-mail is normalised before it is looked up.
        const HttpReply reply =
            call(token, familyBody(merged(approval, {{u"email"_s, u" Esistente@Example.it"_s},
                                                     {u"first_name"_s, u"Nuovo"_s}})));
        // A refusal answers 409 with the fixed message. It leaves the old profile and the account
        // count as they were, the old password keeps working, and the new one does not.
        if (outcome == u"refused") {
            QCOMPARE(reply.status, 409);
            QCOMPARE(reply.object(), error(u"email già registrata"_s));
            QCOMPARE(profile(existingId), before);
            QCOMPARE(m_server->backend().accounts().count(), accountsBefore);
            QVERIFY(canSignIn(email, oldPassword));
            QVERIFY(!canSignIn(email, u"segreta123"_s));
            return;
        }
        QCOMPARE(reply.status, 200);
        const QString id = reply.object().value(u"id"_s).toString();
        // same id passes only if the existing id was reused, and new id only if it was not.
        QCOMPARE(id == existingId, outcome == u"same id"_s);
        // Whether reused or new, the account takes the new first name and the new password, and
        // the old password stops working.
        QCOMPARE(profile(id).value(u"first_name"_s).toString(), u"Nuovo"_s);
        QVERIFY(canSignIn(email, u"segreta123"_s));
        QVERIFY(!canSignIn(email, oldPassword));
    }

    // The office enrols Gina, mother of Pia; Gina signs in on her phone; the office deletes Pia. Gina's
    // account is unlinked now, but it is hers: enrolling "Luigi Diverso" with her e-mail is refused, and her
    // name, password and sessions stand. An account nobody ever signed in to is still the office's retry:
    // taken again, and whatever session it held ends, access and refresh token alike.
    void reuseOnlyOfAnAccountNobodySignedIn() {
        // The same administrator token is used for every office call below.
        const QString office = tokenFor(u"admin"_s);
        const QString email = u"gina@example.it"_s;
        // The first enrolment sets the parent's own first password.
        const HttpReply gina = call(
            office,
            familyBody({{u"email"_s, email}, {u"password"_s, u"gina-pw1"_s}, {u"first_name"_s, u"Gina"_s}}));
        QCOMPARE(gina.status, 200);
        const QString ginaId = gina.object().value(u"id"_s).toString();
        // The seeded child makes her its parent. Deleting it below leaves her account with no
        // child linked.
        m_server->seed(u"children"_s, {QJsonObject{{u"id"_s, u"child_pia"_s},
                                                   {u"first_name"_s, u"Pia"_s},
                                                   {u"school_id"_s, kSchoolA},
                                                   {u"parent_id"_s, ginaId}}});
        // This sign-in with her password is what makes the account count as hers from then on.
        const QJsonObject phone = m_server->signInSession(email, u"gina-pw1"_s);
        QCOMPARE(
            m_server->send("DELETE", u"/rest/v1/children?id=eq.child_pia"_s, m_server->headersFor(office))
                .status,
            204);

        const HttpReply luigi = call(office, familyBody({{u"email"_s, email},
                                                         {u"password"_s, u"luigi-pw1"_s},
                                                         {u"first_name"_s, u"Luigi"_s},
                                                         {u"last_name"_s, u"Diverso"_s}}));
        // The refused enrolment leaves her name, her password, her access token and her refresh
        // token all working.
        QCOMPARE(luigi.status, 409);
        QCOMPARE(luigi.object(), error(u"email già registrata"_s));
        QCOMPARE(profile(ginaId).value(u"first_name"_s).toString(), u"Gina"_s);
        QVERIFY(canSignIn(email, u"gina-pw1"_s));
        QVERIFY(!canSignIn(email, u"luigi-pw1"_s));
        QCOMPARE(readsOwnProfile(phone.value(u"access_token"_s).toString(), ginaId), 200);
        QCOMPARE(refresh(phone.value(u"refresh_token"_s).toString()), 200);

        // A second enrolment whose account is never signed in to with its password.
        const HttpReply first =
            call(office, familyBody({{u"email"_s, u"mai@example.it"_s}, {u"password"_s, u"prima-pw1"_s}}));
        QCOMPARE(first.status, 200);
        const QString id = first.object().value(u"id"_s).toString();
        // A session the account held without anyone signing in with its password.
        const server::IssuedSession held = m_server->backend().accounts().startSession(id);
        // The access token is signed by hand with the held session's id and a one-hour expiry, so
        // it stays valid until that session ends.
        const QString heldToken =
            m_server->backend().jwt().sign({{u"sub"_s, id},
                                            {u"role"_s, u"authenticated"_s},
                                            {u"aud"_s, u"authenticated"_s},
                                            {u"session_id"_s, held.sessionId},
                                            {u"exp"_s, QDateTime::currentSecsSinceEpoch() + 3600}});
        QCOMPARE(readsOwnProfile(heldToken, id), 200);

        const HttpReply retry = call(office, familyBody({{u"email"_s, u"mai@example.it"_s},
                                                         {u"password"_s, u"dopo-pw1"_s},
                                                         {u"first_name"_s, u"Luigi"_s}}));
        // The retry returns the same id, ends the held session so both its tokens are refused, and
        // leaves only the new password working.
        QCOMPARE(retry.status, 200);
        QCOMPARE(retry.object().value(u"id"_s).toString(), id);
        QCOMPARE(readsOwnProfile(heldToken, id), 401);
        QCOMPARE(refresh(held.refreshToken), 400);
        QVERIFY(canSignIn(u"mai@example.it"_s, u"dopo-pw1"_s));
    }

    // Every way of deleting a person takes the sign-in with the profile: the old password and refresh
    // token stop working, and the e-mail can be enrolled or hired again, in any school, with a new password.
    void deletionRemovesTheAccount_data() {
        QTest::addColumn<QString>("role");      // of the person deleted
        QTest::addColumn<QString>("deletion");  // "profile row", "procedure" or "own account"
        QTest::addColumn<QString>("rehiredBy"); // "admin" or "other admin"
        QTest::addColumn<QString>("asRole");

        QTest::newRow("parent, Elimina Account, enrolled again")
            << u"PARENT"_s << u"profile row"_s << u"admin"_s << u"PARENT"_s;
        QTest::newRow("delegate, family deletion, enrolled again")
            << u"DELEGATE"_s << u"profile row"_s << u"admin"_s << u"DELEGATE"_s;
        QTest::newRow("educator, Elimina, hired again")
            << u"EDUCATOR"_s << u"profile row"_s << u"admin"_s << u"EDUCATOR"_s;
        QTest::newRow("educator deleted in school A, hired by school B")
            << u"EDUCATOR"_s << u"profile row"_s << u"other admin"_s << u"EDUCATOR"_s;
        QTest::newRow("parent rejected, enrolled again")
            << u"PARENT"_s << u"procedure"_s << u"admin"_s << u"PARENT"_s;
        QTest::newRow("parent deleting their own account, enrolled by school B")
            << u"PARENT"_s << u"own account"_s << u"other admin"_s << u"PARENT"_s;
    }
    // The person is created and signed in, then deleted in one of three ways. The test checks that
    // profile, account and refresh token are gone, and that the same e-mail can then be signed up
    // again with a new password.
    void deletionRemovesTheAccount() {
        QFETCH(QString, role);
        QFETCH(QString, deletion);
        QFETCH(QString, rehiredBy);
        QFETCH(QString, asRole);

        const QString email = u"persona@example.it"_s;
        const QString oldPassword = u"vecchia-pw"_s;
        // A rejection removes an account still waiting.
        const SeededUser person =
            m_server->createUser(kSchoolA, role, email, oldPassword, deletion != u"procedure"_s);
        // A session is opened first so its refresh token can be tried after the deletion.
        const QJsonObject session = m_server->signInSession(email, oldPassword);
        const QString refreshToken = session.value(u"refresh_token"_s).toString();
        QVERIFY(!refreshToken.isEmpty());

        const QString admin = tokenFor(u"admin"_s);
        HttpReply deleted;
        // The three ways: the administrator deletes the profile row over REST, the administrator
        // calls delete_user_completely, or the person calls delete_my_account with their own
        // access token.
        if (deletion == u"profile row")
            deleted = m_server->send("DELETE", u"/rest/v1/profiles?id=eq."_s + person.id,
                                     m_server->headersFor(admin));
        else if (deletion == u"procedure")
            deleted =
                m_server->send("POST", u"/rest/v1/rpc/delete_user_completely"_s, m_server->headersFor(admin),
                               QJsonDocument(QJsonObject{{u"target_user_id"_s, person.id}}).toJson());
        else
            deleted = m_server->send("POST", u"/rest/v1/rpc/delete_my_account"_s,
                                     m_server->headersFor(session.value(u"access_token"_s).toString()), "{}");
        // Each way must answer 204 and leave neither a profile nor an account. The earlier refresh
        // token is then refused with 400.
        QCOMPARE(deleted.status, 204);
        QVERIFY(profile(person.id).isEmpty());
        QVERIFY(!m_server->backend().accounts().findById(person.id));
        const HttpReply refreshed =
            m_server->send("POST", u"/auth/v1/token?grant_type=refresh_token"_s, m_server->headersFor(),
                           QJsonDocument(QJsonObject{{u"refresh_token"_s, refreshToken}}).toJson());
        QCOMPARE(refreshed.status, 400);

        // The hiring school is A when its own administrator rehires, and B for the other
        // administrator.
        const QString hirer = rehiredBy == u"admin"_s ? admin : tokenFor(rehiredBy);
        const QString school = rehiredBy == u"admin"_s ? kSchoolA : kSchoolB;
        const QJsonObject again{
            {u"email"_s, email}, {u"password"_s, u"nuova-pw1"_s}, {u"school_id"_s, school}};
        // Educators are rehired through sign_up_educator, and parents and delegates through a
        // family sign-up carrying the same role.
        const HttpReply rehired =
            call(hirer, asRole == u"EDUCATOR"_s ? educatorBody(again)
                                                : familyBody(merged(again, {{u"role"_s, asRole}})));
        QCOMPARE(rehired.status, 200);
        const QString id = rehired.object().value(u"id"_s).toString();
        // A new id shows the deleted account was not kept for reuse.
        QVERIFY(id != person.id);
        QCOMPARE(profile(id).value(u"school_id"_s).toString(), school);
        QVERIFY(canSignIn(email, u"nuova-pw1"_s));
        QVERIFY(!canSignIn(email, oldPassword));
    }

    void accountFailures_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        const QJsonObject unapproved{{u"is_approved"_s, false}};
        // A five-character password is one short of the six the account layer asks for. The
        // function answers with the account layer's status, 422, and its body unchanged after the
        // prefix.
        QTest::newRow("family: short password")
            << u"anon"_s << familyBody(merged(unapproved, {{u"password"_s, u"12345"_s}})) << 422
            << u"Signup failed: "_s + kWeakPasswordJson;
        // An empty password gets the same weak-password answer, even from an administrator.
        QTest::newRow("family: empty password") << u"admin"_s << familyBody({{u"password"_s, u""_s}}) << 422
                                                << u"Signup failed: "_s + kWeakPasswordJson;
        // A malformed e-mail passes through as the account layer's 400 validation answer.
        QTest::newRow("family: malformed e-mail")
            << u"anon"_s << familyBody(merged(unapproved, {{u"email"_s, u"senza-chiocciola"_s}})) << 400
            << uR"(Signup failed: {"code":400,"error_code":"validation_failed","msg":"Unable to validate email address: invalid format"})"_s;
        // This is the target's e-mail with different capitals. It is still found as taken, and the
        // educator prefix tells which operation failed.
        QTest::newRow("educator: e-mail with an account")
            << u"admin"_s << educatorBody({{u"email"_s, u"TARGET@example.it"_s}}) << 422
            << u"Educator Signup failed: "_s + kEmailExistsJson;
        QTest::newRow("educator: short password") << u"admin"_s << educatorBody({{u"password"_s, u"abc"_s}})
                                                  << 422 << u"Educator Signup failed: "_s + kWeakPasswordJson;
        // The new address belongs to the admin user that tokenFor creates for this very row, so
        // the update collides with the caller's own account.
        QTest::newRow("update_email: e-mail of another account")
            << u"admin"_s
            << QJsonObject{{u"op"_s, u"update_email"_s},
                           {u"user_id"_s, u"$target"_s},
                           {u"email"_s, u"admin@example.it"_s}}
            << 422 << u"Update email failed: "_s + kEmailExistsJson;
        QTest::newRow("reset_password: short password")
            << u"admin"_s
            << QJsonObject{{u"op"_s, u"reset_password"_s},
                           {u"user_id"_s, u"$target"_s},
                           {u"password"_s, u"12"_s}}
            << 422 << u"Reset password failed: "_s + kWeakPasswordJson;
    }
    void accountFailures() {
        QFETCH(QString, caller);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, message);

        // tokenFor runs before the snapshot, so the caller's newly created account is counted in
        // both snapshots.
        const QString token = tokenFor(caller);
        // Replaces the placeholder with the target's id, as in whoMayCall.
        if (body.value(u"user_id"_s) == u"$target"_s) body.insert(u"user_id"_s, m_target.id);
        const Snapshot before = snapshot();
        const HttpReply reply = call(token, body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.object(), error(message));
        QVERIFY(snapshot() == before);
    }

    void invalidRequests_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");

        const auto json = [](const QJsonObject& o) {
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        // The message names the field found wrong. A body that is not JSON, that has no op, an
        // unknown op or an op that is not a string is always reported as op.
        QTest::newRow("not JSON") << QByteArray("op=sign_up_family") << u"op"_s;
        QTest::newRow("no op") << json({{u"email"_s, u"a@b.it"_s}}) << u"op"_s;
        QTest::newRow("unknown op") << json({{u"op"_s, u"delete_user"_s}}) << u"op"_s;
        QTest::newRow("op not a string") << json({{u"op"_s, 1}}) << u"op"_s;
        // A null value counts as a missing required field.
        QTest::newRow("missing required field")
            << json(familyBody({{u"document_id"_s, QJsonValue()}})) << u"document_id"_s;
        // 3470000.0 is a number where text is required.
        QTest::newRow("required field of the wrong kind")
            << json(educatorBody({{u"phone_number"_s, 3470000.0}})) << u"phone_number"_s;
        QTest::newRow("optional flag of the wrong kind")
            << json(familyBody({{u"is_approved"_s, u"true"_s}})) << u"is_approved"_s;
        QTest::newRow("optional text of the wrong kind")
            << json(familyBody({{u"pec"_s, QJsonArray{}}})) << u"pec"_s;
        // An unknown school is a bad school_id field answered with 400, not a forbidden request
        // answered with 403.
        QTest::newRow("unknown school")
            << json(familyBody({{u"school_id"_s, u"no-such-school"_s}})) << u"school_id"_s;
        QTest::newRow("educator, unknown school")
            << json(educatorBody({{u"school_id"_s, u"no-such-school"_s}})) << u"school_id"_s;
        // user_id x names nobody, yet the missing password is what gets reported.
        QTest::newRow("reset without password")
            << json({{u"op"_s, u"reset_password"_s}, {u"user_id"_s, u"x"_s}}) << u"password"_s;
    }
    void invalidRequests() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);

        // An administrator of school A calls, so each refusal here comes from validation rather
        // than from permissions.
        const QString token = tokenFor(u"admin"_s);
        const Snapshot before = snapshot();
        const HttpReply reply = callRaw(token, body);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.object(), error(u"richiesta non valida: "_s + field));
        QVERIFY(snapshot() == before);
    }

    void educatorSignUp() {
        const HttpReply reply =
            call(tokenFor(u"admin"_s), educatorBody({{u"email"_s, u" Laura.Bianchi@Example.it"_s}}));
        QCOMPARE(reply.status, 200);
        const QString id = reply.object().value(u"id"_s).toString();
        QJsonObject row = profile(id);
        // created_at is set by the server, so it is only checked for presence and then removed
        // before the exact comparison.
        QVERIFY(row.contains(u"created_at"_s));
        row.remove(u"created_at"_s);
        // The whole row is compared. An educator is approved and must change the password, and
        // every family-only column is null.
        QCOMPARE(row, (QJsonObject{{u"id"_s, id},
                                   {u"school_id"_s, kSchoolA},
                                   {u"first_name"_s, u"Laura"_s},
                                   {u"last_name"_s, u"Bianchi"_s},
                                   {u"email"_s, u"laura.bianchi@example.it"_s},
                                   {u"phone_number"_s, u"3470000000"_s},
                                   {u"gender"_s, u"F"_s},
                                   {u"role"_s, u"EDUCATOR"_s},
                                   {u"is_approved"_s, true},
                                   {u"requires_password_change"_s, true},
                                   {u"document_id"_s, QJsonValue()},
                                   {u"fiscal_code"_s, QJsonValue()},
                                   {u"address"_s, QJsonValue()},
                                   {u"relation"_s, QJsonValue()},
                                   {u"billing_name"_s, QJsonValue()},
                                   {u"vat_number"_s, QJsonValue()},
                                   {u"sdi_code"_s, QJsonValue()},
                                   {u"pec"_s, QJsonValue()}}));
        QVERIFY(canSignIn(u"laura.bianchi@example.it"_s, u"segreta123"_s));
    }

    void updateEmailAndResetPassword() {
        const QString token = tokenFor(u"admin"_s);
        HttpReply reply = call(token, {{u"op"_s, u"update_email"_s},
                                       {u"user_id"_s, m_target.id},
                                       {u"email"_s, u"  Nuova.Mail@Example.IT"_s}});
        QCOMPARE(reply.status, 200);
        // A successful update answers an empty object.
        QCOMPARE(reply.object(), QJsonObject());
        // The new address is stored trimmed and lower-cased in the profile. Sign-in moves to it,
        // and the old address stops working.
        QCOMPARE(profile(m_target.id).value(u"email"_s).toString(), u"nuova.mail@example.it"_s);
        QVERIFY(canSignIn(u"nuova.mail@example.it"_s, kTargetPassword));
        QVERIFY(!canSignIn(u"target@example.it"_s, kTargetPassword));

        // The target starts with no password change pending. A reset by an administrator sets the
        // flag and replaces the password.
        QCOMPARE(profile(m_target.id).value(u"requires_password_change"_s).toBool(), false);
        reply = call(
            token,
            {{u"op"_s, u"reset_password"_s}, {u"user_id"_s, m_target.id}, {u"password"_s, u"nuova-pass"_s}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object(), QJsonObject());
        QCOMPARE(profile(m_target.id).value(u"requires_password_change"_s).toBool(), true);
        QVERIFY(canSignIn(u"nuova.mail@example.it"_s, u"nuova-pass"_s));
        QVERIFY(!canSignIn(u"nuova.mail@example.it"_s, kTargetPassword));
    }

    void updateEmailIsAllOrNothing() {
        // A profile (its account gone) still holds the e-mail: the profile update fails, and the
        // account keeps its old address rather than drifting apart from its profile.
        const SeededUser orphan = m_server->createUser(kSchoolA, u"PARENT"_s, u"orfano@example.it"_s);
        // The profile row stays after its account is deleted and still holds the e-mail.
        m_server->backend().accounts().deleteAccount(orphan.id);
        const QString token = tokenFor(u"admin"_s);
        const Snapshot before = snapshot();
        const HttpReply reply = call(token, {{u"op"_s, u"update_email"_s},
                                             {u"user_id"_s, m_target.id},
                                             {u"email"_s, u"orfano@example.it"_s}});
        // The answer is 409 with some error text. Its exact wording is not fixed here.
        QCOMPARE(reply.status, 409);
        QVERIFY(!reply.object().value(u"error"_s).toString().isEmpty());
        QVERIFY(snapshot() == before);
    }

    void accountWithAnotherProfileIsNotTakenOver() {
        // The account's address changed without its profile following: that account already has
        // a profile, of another school, which a family sign-up must not overwrite.
        const SeededUser other = m_server->createUser(kSchoolB, u"PARENT"_s, u"altra@example.it"_s);
        // Only the account's address changes, and the profile keeps the old one.
        m_server->backend().accounts().setEmail(other.id, u"cambiata@example.it"_s);
        const Snapshot before = snapshot();
        // An anonymous, unapproved sign-up with the changed address finds that account but must
        // not reuse it.
        const HttpReply reply =
            call({}, familyBody({{u"email"_s, u"cambiata@example.it"_s}, {u"is_approved"_s, false}}));
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.object(), error(u"email già registrata"_s));
        QVERIFY(snapshot() == before);
    }

    void publicChildRegistration_data() {
        QTest::addColumn<QString>("signedUpBy");
        QTest::addColumn<QJsonObject>("child");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("secondStatus"); // then a plain child of school A for the same parent

        const QJsonObject child{{u"first_name"_s, u"Leo"_s}, {u"school_id"_s, kSchoolA}};
        // A family member signed up anonymously may add one child of school A with no user token.
        // After that child, a second insert is refused.
        QTest::newRow("anonymous sign-up") << u"anon"_s << child << 201 << 403;
        QTest::newRow("anonymous sign-up, guardian list of the parent")
            << u"anon"_s << merged(child, {{u"guardian_ids"_s, u"$parent"_s}}) << 201 << 403;
        // A child of another school, or one with a class, is refused. The registration stays open,
        // so the plain child inserted afterwards succeeds.
        QTest::newRow("anonymous sign-up, other school")
            << u"anon"_s << merged(child, {{u"school_id"_s, kSchoolB}}) << 403 << 201;
        QTest::newRow("anonymous sign-up, with a class")
            << u"anon"_s << merged(child, {{u"assigned_class_id"_s, u"classe-1"_s}}) << 403 << 201;
        // Families made by an administrator or by a parent open no registration, so both inserts
        // are refused.
        QTest::newRow("parent made by an administrator") << u"admin"_s << child << 403 << 403;
        QTest::newRow("parent made by a parent") << u"parent"_s << child << 403 << 403;
    }
    void publicChildRegistration() {
        QFETCH(QString, signedUpBy);
        QFETCH(QJsonObject, child);
        QFETCH(int, status);
        QFETCH(int, secondStatus);

        const HttpReply signUp = call(tokenFor(signedUpBy), familyBody({{u"is_approved"_s, false}}));
        QCOMPARE(signUp.status, 200);
        const QString parentId = signUp.object().value(u"id"_s).toString();
        // The new parent's id goes into parent_id, and the placeholder $parent becomes a
        // one-element guardian list holding that id.
        child.insert(u"parent_id"_s, parentId);
        if (child.value(u"guardian_ids"_s) == u"$parent"_s)
            child.insert(u"guardian_ids"_s, QJsonArray{parentId});

        const auto insert = [&](const QJsonObject& row) {
            // Children are inserted over REST with headersFor() given no token, the way an
            // anonymous visitor would send them.
            return m_server->send("POST", u"/rest/v1/children"_s, m_server->headersFor(),
                                  QJsonDocument(row).toJson(QJsonDocument::Compact));
        };
        QCOMPARE(insert(child).status, status);
        const QJsonObject clean{
            {u"first_name"_s, u"Mia"_s}, {u"school_id"_s, kSchoolA}, {u"parent_id"_s, parentId}};
        QCOMPARE(insert(clean).status, secondStatus);
        // The parent ends with one child for each 201 above and none for a 403.
        QCOMPARE(m_server->rows(u"children"_s, u"select=id&parent_id=eq."_s + parentId).size(),
                 (status == 201 ? 1 : 0) + (secondStatus == 201 ? 1 : 0));
    }

    void gatewayAnswers() {
        QJsonObject body = familyBody({{u"is_approved"_s, false}});
        // A bearer token that is not a JWT is refused with 401 before the function runs, so no
        // account is created.
        HttpReply reply = call(u"not-a-token"_s, body);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.object(), error(u"Invalid JWT"_s));
        QCOMPARE(m_server->backend().accounts().findByEmail(u"nuovo.genitore@example.it"_s).has_value(),
                 false);

        // A path naming no existing function answers 404 with the gateway's message.
        reply = m_server->send("POST", u"/functions/v1/account-administration"_s, m_server->headersFor(),
                               QJsonDocument(body).toJson(QJsonDocument::Compact));
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.object(), error(u"Requested function was not found"_s));
    }
};

PIMBROOK_TEST_CLASS(AccountAdminTest)
#include "test_account_admin.moc"
