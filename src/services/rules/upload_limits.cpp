/*
 * Maps a storage bucket to its upload limit, and formats byte counts for the messages that name
 * it.
 */
#include "services/rules/upload_limits.h"

using namespace Qt::StringLiterals;

namespace uploadLimits {

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

} // namespace

qint64 maxBytes(const QString& bucket) {
    if (bucket == u"avatars"_s || bucket == u"school_logos"_s) return 10 * mebibyte;
    if (bucket == u"documents"_s || bucket == u"school_documents"_s || bucket == u"document_submissions"_s)
        return 20 * mebibyte;
    // Any other bucket name, including an empty one, gets the largest limit.
    return 50 * mebibyte;
}

QString sizeText(qint64 bytes) {
    // Whole mebibytes print without a decimal ("20 MB"); others get one decimal, so 1572864 bytes
    // reads "1.5 MB".
    if (bytes >= mebibyte && bytes % mebibyte == 0) return u"%1 MB"_s.arg(bytes / mebibyte);
    if (bytes >= mebibyte) return u"%1 MB"_s.arg(QString::number(double(bytes) / mebibyte, 'f', 1));
    // Below 1 MB the count is in kilobytes rounded up: 500 bytes reads "1 KB" and 524288 reads
    // "512 KB".
    return u"%1 KB"_s.arg((bytes + 1023) / 1024);
}

} // namespace uploadLimits
