#pragma once

// The largest file each storage bucket takes, as the school's server enforces them: checked before a
// picked file is read or sent, so that a file over its limit is refused at once and by name instead of
// after a long upload (or, past the server's body limit, a dropped connection).

#include <QString>

namespace uploadLimits {

// Bytes; the server's object limit for a bucket without one of its own.
qint64 maxBytes(const QString& bucket);

// "50 MB", "10 MB", "512 KB": the limit as a person reads it (1 MB = 1024 × 1024 bytes, as the server
// counts).
QString sizeText(qint64 bytes);

} // namespace uploadLimits
