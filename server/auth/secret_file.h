#pragma once

// The token signing secret: generated once with libsodium random bytes into a file of
// the data folder that only its owner can read, and read back on every later start.

#include <QByteArray>
#include <QString>

namespace server {

// Returns the secret in `filePath`, creating the file (mode 0600) first when it is missing.
// Throws std::runtime_error when the file cannot be read or written.
QByteArray loadOrCreateSecret(const QString& filePath);

} // namespace server
