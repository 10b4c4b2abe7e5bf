/*
 * Loads the signing secret from a file or, when the file is absent, generates and stores a new
 * one.
 */
#include "auth/secret_file.h"

#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <stdexcept>

namespace server {

QByteArray loadOrCreateSecret(const QString& filePath) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    QFile file(filePath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + filePath.toStdString());
        // Trimming drops the newline written below; anything under 32 bytes is refused.
        const QByteArray secret = file.readAll().trimmed();
        if (secret.size() < 32) throw std::runtime_error("secret file too short: " + filePath.toStdString());
        return secret;
    }

    QByteArray raw(48, '\0');
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    // 48 random bytes become a 64-character base64url string, which is the secret as stored and
    // used.
    const QByteArray secret = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    sodium_memzero(raw.data(), static_cast<size_t>(raw.size()));

    // Created with owner-only permissions before anything is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot create " + filePath.toStdString());
    // The write must cover the secret plus its newline and the flush must succeed; NewOnly above
    // makes creation fail rather than overwrite a file made since the exists check.
    if (file.write(secret + '\n') != secret.size() + 1 || !file.flush())
        throw std::runtime_error("cannot write " + filePath.toStdString());
    file.close();
    return secret;
}

} // namespace server
