#include "auth/password_hasher.h"

#include <sodium.h>
#include <stdexcept>

namespace server {

namespace {

// argon2id with libsodium's interactive time cost and half its interactive memory (32 MiB):
// libsodium's 64 MiB takes ~250 ms per check on a busy machine, past the sign-in budget, while
// 32 MiB / 2 passes stays above the commonly recommended minimum of 19 MiB / 2 passes.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = 32u * 1024u * 1024u;

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

QByteArray PasswordHasher::hash(const QString& password) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit,
                          kMemLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QByteArray(out);
}

bool PasswordHasher::verify(const QByteArray& encodedHash, const QString& password) {
    ensureSodium();
    if (encodedHash.isEmpty()) return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(encodedHash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

void PasswordHasher::verifyDummy(const QString& password) {
    static const QByteArray dummy = hash(QStringLiteral("not-a-real-password"));
    verify(dummy, password);
}

} // namespace server
