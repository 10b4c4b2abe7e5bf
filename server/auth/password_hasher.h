#pragma once

// argon2id password hashes (libsodium's encoded form, salt and limits included).
// The limits keep a sign-in well under 200 ms on an ordinary machine; checks read the
// limits stored in each hash, so they can change without invalidating old ones.

#include <QByteArray>
#include <QString>

namespace server {

class PasswordHasher {
public:
    static QByteArray hash(const QString& password);
    static bool verify(const QByteArray& encodedHash, const QString& password);
    // Spends the same time as a real check, so an unknown e-mail is not told apart by timing.
    static void verifyDummy(const QString& password);
};

} // namespace server
