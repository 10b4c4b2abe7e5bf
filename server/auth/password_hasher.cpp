/*
 * Computes and checks argon2id hashes through libsodium, with a per-thread hook for precomputed
 * results. prepare does the slow work up front; a Scope installs its results in the thread-local
 * t_prepared, which hash and verify consult before computing. Scopes nest: each saves the previous
 * pointer and restores it when destroyed.
 */
#include "auth/password_hasher.h"

#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace server {

namespace {

// argon2id with libsodium's interactive time cost and half its interactive memory (32 MiB):
// libsodium's 64 MiB takes ~250 ms per check on a busy machine, past the sign-in budget, while
// 32 MiB / 2 passes stays above the commonly recommended minimum of 19 MiB / 2 passes.
static_assert(PasswordCost{}.passes == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(PasswordCost{}.memoryBytes == crypto_pwhash_MEMLIMIT_INTERACTIVE / 2);

// Hashes are made on the server's pool threads too.
std::atomic<unsigned long long> g_passes{PasswordCost{}.passes};
// Process-wide: setCost changes what every later computeHash on any thread uses, while existing
// hashes keep their own limits.
std::atomic<std::size_t> g_memoryBytes{PasswordCost{}.memoryBytes};

thread_local PreparedPasswords* t_prepared = nullptr;

void ensureSodium() {
    // sodium_init runs once per process; a failure is remembered and every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

QByteArray computeHash(const QString& password, const PasswordCost& cost) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), cost.passes,
                          cost.memoryBytes) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QByteArray(out);
}

bool computeVerify(const QByteArray& encodedHash, const QString& password) {
    ensureSodium();
    if (encodedHash.isEmpty()) return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(encodedHash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace

PasswordCost PasswordCost::least() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordCost PasswordHasher::cost() {
    return {g_passes.load(), g_memoryBytes.load()};
}

void PasswordHasher::setCost(const PasswordCost& cost) {
    g_passes.store(cost.passes);
    g_memoryBytes.store(cost.memoryBytes);
}

QByteArray PasswordHasher::hash(const QString& password) {
    if (t_prepared) {
        auto& hashes = t_prepared->hashes;
        for (qsizetype i = 0; i < hashes.size(); ++i)
            if (hashes.at(i).first == password) return hashes.takeAt(i).second; // a salt serves once
    }
    return computeHash(password, cost());
}

bool PasswordHasher::verify(const QByteArray& encodedHash, const QString& password) {
    // Verdicts are not removed, so repeated checks of the same pair all answer from them.
    if (t_prepared)
        for (const auto& verdict : std::as_const(t_prepared->verdicts))
            if (verdict.encodedHash == encodedHash && verdict.password == password) return verdict.matches;
    return computeVerify(encodedHash, password);
}

void PasswordHasher::verifyDummy(const QString& password) {
    verify(dummyHash(), password);
}

const QByteArray& PasswordHasher::dummyHash() {
    // Computed once on first use at the cost then in force, and shared by every later dummy check.
    static const QByteArray dummy = computeHash(QStringLiteral("not-a-real-password"), cost());
    return dummy;
}

PreparedPasswords PasswordHasher::prepare(const PasswordWork& work) {
    PreparedPasswords prepared;
    for (const QString& password : work.toHash)
        prepared.hashes.append({password, computeHash(password, cost())});
    for (const auto& check : work.toVerify) {
        // An empty hash becomes the dummy hash here, so the stored verdict matches the lookup
        // verifyDummy makes later.
        const QByteArray& encoded = check.encodedHash.isEmpty() ? dummyHash() : check.encodedHash;
        prepared.verdicts.append({encoded, check.password, computeVerify(encoded, check.password)});
    }
    return prepared;
}

PasswordHasher::Scope::Scope(PreparedPasswords prepared)
    : m_prepared(std::move(prepared))
    , m_outer(t_prepared) {
    // t_prepared points into this object, which is why a Scope cannot be copied.
    t_prepared = &m_prepared;
}

PasswordHasher::Scope::~Scope() {
    t_prepared = m_outer;
}

} // namespace server
