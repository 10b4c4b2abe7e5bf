/*
 * Builds and loads the TLS identity a server presents. makeSelfSigned produces an EC P-256 key and
 * a version-3 certificate signed by that same key, both returned as PEM text.
 * loadOrCreateSelfSigned writes such a pair into the data folder's tls subfolder only when either
 * file is missing, then always reloads it from disk through loadTlsIdentity, so a new pair and an
 * existing one pass the same checks. loadTlsIdentity takes the first PEM certificate as the leaf
 * and any further ones as the chain, and rejects a key that does not match the certificate.
 * OpenSSL objects sit in unique_ptr aliases, so each throw from check frees them during unwinding.
 */
#include "tls/tls_identity.h"

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <functional>
#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace server {

namespace {

// About ten years of 365 days (leap days ignored), added to the creation time to give the
// self-signed certificate's end.
constexpr long kValiditySecs = 10L * 365 * 24 * 3600;

// Every failure in this file ends here as a std::runtime_error carrying the message; nothing in
// this file catches it.
[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// `what` only names the file in the error text, e.g. "cannot read the key <path>".
QByteArray readFile(const QString& path, const char* what) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the %1 %2").arg(QLatin1String(what), path));
    return file.readAll();
}

// Tries the PEM as an EC key, then as RSA, and returns the first that parses; a null key when
// neither does, which loadTlsIdentity turns into an error.
QSslKey parseKey(const QByteArray& pem) {
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    return {};
}

// Adapts an OpenSSL free function to unique_ptr, so the aliases below release their object on
// every return or throw.
template <typename T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using Ext = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;
using Big = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;

// Every OpenSSL step in makeSelfSigned and pemOf goes through here; `step` only labels the
// message, e.g. "cannot make the TLS certificate (serial)".
void check(bool ok, const char* step) {
    if (!ok) fail(QStringLiteral("cannot make the TLS certificate (%1)").arg(QLatin1String(step)));
}

// Issuer and subject in the context are both the certificate itself because it signs itself;
// `value` uses OpenSSL's configuration syntax, such as "critical,CA:FALSE".
void addExtension(X509* certificate, int nid, const QByteArray& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const Ext extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

// Runs `write` into a growing memory BIO and copies out what it wrote into a QByteArray, which
// keeps its bytes after the BIO is freed on return.
QByteArray pemOf(const std::function<int(BIO*)>& write) {
    const Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, "PEM");
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(bio.get(), &memory);
    return QByteArray(memory->data, qsizetype(memory->length));
}

} // namespace

std::pair<QByteArray, QByteArray> makeSelfSigned(const QString& hostName, const QDateTime& validFrom,
                                                 const QDateTime& validUntil) {
    // A new key on every call; nothing here reuses an existing key.
    const PKey key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    const Cert certificate(X509_new());
    // Version value 2 means X.509 v3 (the field counts from zero), which the extensions added
    // below require.
    check(certificate && X509_set_version(certificate.get(), 2) == 1, "version");
    const Big serial(BN_new());
    // 127 random bits give a positive serial below 2^127, within the 20 octets a serial may take;
    // the top bit may be zero, so the number can be shorter.
    check(serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr,
          "serial");
    // validFrom and validUntil become notBefore and notAfter through seconds since the epoch.
    check(ASN1_TIME_set(X509_getm_notBefore(certificate.get()), time_t(validFrom.toSecsSinceEpoch())) !=
                  nullptr &&
              ASN1_TIME_set(X509_getm_notAfter(certificate.get()), time_t(validUntil.toSecsSinceEpoch())) !=
                  nullptr,
          "validity");
    check(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // The host name follows a fixed word and the whole is cut to 64 characters, the upper bound
    // for a common name, before UTF-8 encoding.
    const QByteArray commonName = QStringLiteral("Pimbrook %1").arg(hostName).left(64).toUtf8();
    // Setting the issuer to the subject just built makes the certificate self-issued.
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>("Pimbrook"), -1, -1, 0) == 1 &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(commonName.constData()), -1,
                                         -1, 0) == 1 &&
              X509_set_issuer_name(certificate.get(), name) == 1,
          "name");
    // The loopback names are always listed, so clients on this machine match whatever the host is
    // called.
    QByteArray names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    // A name the resolver would refuse would spoil the extension: only a plain host name goes in.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?$"));
    // Only a single label passes: "lab-pc3" adds DNS:lab-pc3 and DNS:lab-pc3.local, while
    // "lab.example", "-pc" or an empty name add nothing; "localhost" is skipped because it is
    // already listed.
    if (plainName.match(hostName).hasMatch() && hostName != QLatin1String("localhost"))
        names += ",DNS:" + hostName.toLatin1() + ",DNS:" + hostName.toLatin1() + ".local";
    addExtension(certificate.get(), NID_subject_alt_name, names);
    // The certificate cannot act as an authority, and its key may only sign, as a server's key
    // does.
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    // X509_sign returns the signature length, so any positive value means success.
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");

    const QByteArray certificatePem =
        pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    // The key is written with no cipher, as plain PEM; its file's restriction comes from
    // writeFile's secret flag.
    const QByteArray keyPem = pemOf([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return {certificatePem, keyPem};
}

namespace {

// Parses both PEMs back through OpenSSL; any parse failure yields false, which the caller reports
// as a key that does not belong to the certificate.
bool keyMatches(const QByteArray& certificatePem, const QByteArray& keyPem) {
    const Bio certificateBio(BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    const Bio keyBio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())));
    const Cert certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    const PKey key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

// With `secret`, makePrivateFile prepares the path before the ordinary open; the open truncates,
// so an existing file is replaced, and a short write or failed flush throws.
void writeFile(const QString& path, const QByteArray& bytes, bool secret) {
    if (secret && !makePrivateFile(path)) fail(QStringLiteral("cannot create %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

QSslConfiguration TlsIdentity::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Leaf first, then intermediates, the order in which the handshake sends them.
    configuration.setLocalCertificateChain(QList<QSslCertificate>{certificate} + chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(
        QSslSocket::VerifyNone); // clients sign in with a password, not a certificate
    return configuration;
}

QString TlsIdentity::fingerprint() const {
    // 32 digest bytes give 64 upper-case hex digits, grouped into 32 pairs such as "0A:1B:…".
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i < hex.size(); i += 2)
        pairs.append(QString::fromLatin1(hex.mid(i, 2)));
    return pairs.join(u':');
}

TlsIdentity loadTlsIdentity(const QString& certificatePath, const QString& keyPath) {
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readFile(certificatePath, "certificate"), QSsl::Pem);
    // Only the leaf must be non-null; the remaining certificates become the chain unchecked.
    if (certificates.isEmpty() || certificates.first().isNull())
        fail(QStringLiteral("%1 holds no PEM certificate").arg(certificatePath));
    // The key file is read only after the certificate file has passed.
    TlsIdentity identity{certificates.first(), certificates.mid(1), parseKey(readFile(keyPath, "key"))};
    if (identity.key.isNull()) fail(QStringLiteral("%1 holds no PEM private key (RSA or EC)").arg(keyPath));
    // Both sides are turned back into PEM so keyMatches can compare them in OpenSSL.
    if (!keyMatches(identity.certificate.toPem(), identity.key.toPem()))
        fail(QStringLiteral("the key in %1 does not belong to the certificate in %2")
                 .arg(keyPath, certificatePath));
    return identity;
}

// daysTo counts calendar days, so an expiry later today that has not passed gives 0 and warns "in
// 0 days"; an expiry 29 days ahead warns and one 30 days ahead does not.
std::optional<QString> expiryWarning(const TlsIdentity& identity, const QDateTime& now) {
    const QDateTime expiry = identity.certificate.expiryDate();
    const QString date = expiry.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
    // Checked first, so an expired certificate never reaches the day count, which would be zero or
    // negative.
    if (expiry <= now)
        return QStringLiteral("the TLS certificate expired on %1: the app refuses it").arg(date);
    const qint64 days = now.daysTo(expiry);
    if (days < kExpiryWarningDays)
        return QStringLiteral("the TLS certificate expires on %1, in %2 days").arg(date).arg(days);
    return std::nullopt;
}

QString selfSignedCertificatePath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("tls/certificate.pem"));
}

// Makes both files when either is missing, replacing the other; *made is set only then and is
// otherwise left as the caller had it.
TlsIdentity loadOrCreateSelfSigned(const QString& dataDir, bool* made) {
    const QString folder = QDir(dataDir).filePath(QStringLiteral("tls"));
    const QString certificatePath = selfSignedCertificatePath(dataDir);
    const QString keyPath = QDir(folder).filePath(QStringLiteral("key.pem"));
    if (!QFile::exists(certificatePath) || !QFile::exists(keyPath)) {
        if (!makePrivateFolder(dataDir, folder)) fail(QStringLiteral("cannot create %1").arg(folder));
        // Valid from an hour before now, so a clock up to an hour behind still accepts it.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto [certificatePem, keyPem] =
            makeSelfSigned(QHostInfo::localHostName(), now.addSecs(-3600), now.addSecs(kValiditySecs));
        // The key first: a certificate on disk always has its key beside it.
        writeFile(keyPath, keyPem, true);
        writeFile(certificatePath, certificatePem, false);
        if (made) *made = true;
    }
    // Applied on every call, including to a key file that existed before.
    narrowToOwner(keyPath);
    return loadTlsIdentity(certificatePath, keyPath);
}

} // namespace server
