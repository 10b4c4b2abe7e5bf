#pragma once

// The writes that register a family: the first parent's account with the billing details, the second
// parent's account when there is one, then the child linked to both.
//
// Before anything is written, both e-mails must differ, both passwords must be long enough and neither
// e-mail may belong to an existing profile (the live check of the form can be outrun). The ids of the
// accounts made are kept, so running the sequence again after a failure (e.g. of the child's write)
// reuses them instead of asking for the same accounts again; the child is written once, under one id.
// A write that got no answer may have been stored all the same: an account whose sign-up got none is
// looked up by its e-mail at the next run (its e-mail in use is this registration's own), and a child
// whose write got none and is refused at the next run is the one stored then (the backend takes one child
// for a new family, and none is readable before sign-in).

#include "models/child_profile.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <stdexcept>

class SupabaseAuthService;
struct FamilyAccountOptions;
class SupabaseDataService;

// One parent's account as typed (the sequence trims and normalises).
struct ParentAccount {
    QString documentId;
    QString email;
    QString firstName;
    QString lastName;
    QString password; // sent as typed
    QString phone;
    QString fiscalCode;
    QString address;
    QString gender;
    QString relation;
    // Billing details: only the first parent's account carries them.
    QString billingName; // blank: first and last name
    QString vatNumber;
    QString sdiCode;
    QString pec;
};

struct FamilyRegistrationRequest {
    QString schoolId;
    bool approved = false;
    ParentAccount first;
    std::optional<ParentAccount> second;
    ChildInfo child;
};

// A request the registration refuses, with the sentence for the user. `parent` is 1 or 2 when the
// refusal is about that parent's e-mail being in use, else 0.
class RegistrationRefusal : public std::runtime_error {
public:
    RegistrationRefusal(const QString& message, int emailInUseOf = 0)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_parent(emailInUseOf) {}
    QString message() const { return m_message; }
    int emailInUseOf() const { return m_parent; }

private:
    QString m_message;
    int m_parent;
};

class FamilyRegistration {
public:
    static inline const QString sameEmailMessage =
        QStringLiteral("L'email del secondo genitore deve essere diversa da quella del genitore principale.");
    static inline const QString firstEmailInUseMessage =
        QStringLiteral("L'email del genitore principale è già in uso. Cambiala per procedere.");
    static inline const QString secondEmailInUseMessage =
        QStringLiteral("L'email del secondo genitore è già in uso. Cambiala per procedere.");
    static inline const QString firstPasswordMessage =
        QStringLiteral("La password del genitore principale deve avere almeno 6 caratteri.");
    static inline const QString secondPasswordMessage =
        QStringLiteral("La password del secondo genitore deve avere almeno 6 caratteri.");

    // Refusals (same e-mail twice, short password, e-mail in use) throw RegistrationRefusal before
    // anything is written; backend errors pass through. The services are copies, so the caller may go.
    static QCoro::Task<> run(std::shared_ptr<FamilyRegistration> state, SupabaseAuthService auth,
                             SupabaseDataService data, FamilyRegistrationRequest request);

    // The account made for a (normalised) e-mail by an earlier run.
    std::optional<QString> accountFor(const QString& email) const;
    bool isChildWritten() const { return m_childWritten; }

private:
    // Signs `parent` up and keeps the account; remembers an e-mail whose sign-up got no answer.
    static QCoro::Task<QString> signUpOnce(std::shared_ptr<FamilyRegistration> state,
                                           SupabaseAuthService auth, ParentAccount parent, QString schoolId,
                                           FamilyAccountOptions options);
    // The accounts whose sign-up got no answer, found by e-mail when they were made all the same.
    static QCoro::Task<> findUnanswered(std::shared_ptr<FamilyRegistration> state, SupabaseAuthService auth);

    QHash<QString, QString> m_accounts; // normalised e-mail → user id
    QSet<QString> m_unansweredSignUps;  // normalised e-mails whose sign-up got no answer
    QString m_childId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool m_childUnanswered = false;
    bool m_childWritten = false;
};
