#pragma once

// argon2id password hashes (libsodium's encoded form, salt and limits included).
// The limits keep a sign-in well under 200 ms on an ordinary machine; checks read the
// limits stored in each hash, so they can change without invalidating old ones.
//
// The work is slow on purpose, so the HTTP path does it ahead on another thread: it finds
// the hashes and checks a request will need (PasswordWork), computes them there
// (prepare), then runs the request on the event loop inside a Scope holding the results.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>

namespace server {

// The work one new hash costs. The default is the server's: argon2id with 2 passes over 32 MiB.
struct PasswordCost {
    unsigned long long passes = 2;
    std::size_t memoryBytes = 32u * 1024u * 1024u;

    static PasswordCost least(); // the least libsodium allows
};

struct PasswordWork {
    struct Check {
        QByteArray encodedHash; // empty: the dummy hash an unknown e-mail is checked against
        QString password;
    };
    QStringList toHash;
    QList<Check> toVerify;

    bool isEmpty() const { return toHash.isEmpty() && toVerify.isEmpty(); }
};

struct PreparedPasswords {
    struct Verdict {
        QByteArray encodedHash;
        QString password;
        bool matches = false;
    };
    QList<QPair<QString, QByteArray>> hashes; // password → a fresh hash of it, used once
    QList<Verdict> verdicts;
};

class PasswordHasher {
public:
    static QByteArray hash(const QString& password);
    static bool verify(const QByteArray& encodedHash, const QString& password);
    // Spends the same time as a real check, so an unknown e-mail is not told apart by timing.
    static void verifyDummy(const QString& password);

    // The cost of every hash made from now on, in the whole process; checks read the cost stored in
    // each hash, so hashes of either cost stay valid. The server never changes it: tests that seed
    // many accounts lower it.
    static PasswordCost cost();
    static void setCost(const PasswordCost& cost);

    // Does `work` (on whatever thread calls it).
    static PreparedPasswords prepare(const PasswordWork& work);

    // While a Scope lives on this thread, hash() and verify() answer from its results when
    // they hold the same input, and compute as usual otherwise.
    class Scope {
    public:
        explicit Scope(PreparedPasswords prepared);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PreparedPasswords m_prepared;
        PreparedPasswords* m_outer;
    };

private:
    static const QByteArray& dummyHash();
};

} // namespace server
