// The two generic uploads every screen uses, and the file helpers behind them.

#include "services/data/supabase_data_service.h"
#include "services/data/upload_refusal.h"
#include "services/rules/object_names.h"
#include "services/rules/upload_limits.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_client.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

namespace {

// Photos from phones are far larger than any screen shows them; this keeps uploads small.
constexpr int maxImageSide = 1920;
constexpr int jpegQuality = 80;

std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

} // namespace

QString SupabaseDataService::uploadExtension(const QString& filePath) {
    return objectNames::uploadExtension(filePath);
}

QByteArray SupabaseDataService::compressImage(const QString& filePath) {
    QImageReader reader(filePath);
    reader.setAutoTransform(true); // the stored orientation, so the JPEG (which drops it) is upright
    // Shrunk while decoding: a camera's full picture decoded first would pass the reader's memory limit
    // (and take hundreds of megabytes) before it could be made smaller.
    const QSize stored = reader.size();
    if (stored.width() > maxImageSide || stored.height() > maxImageSide)
        reader.setScaledSize(stored.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    QByteArray jpeg;
    if (!image.isNull()) {
        if (image.width() > maxImageSide || image.height() > maxImageSide)
            image = image.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // JPEG has no transparency: transparent parts of a PNG turn white rather than black.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        {
            QPainter painter(&opaque);
            painter.drawImage(0, 0, image);
        }
        // Encoded in memory: nothing is ever written next to the user's own file.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(jpegQuality);
        if (!writer.write(opaque)) jpeg.clear();
    }
    if (jpeg.isEmpty()) throw failure(u"Impossibile comprimere l'immagine"_s);
    return jpeg;
}

QCoro::Task<QByteArray> SupabaseDataService::compressImageAside(QString filePath) {
    // Decoding a camera's photo takes long enough to stop the window repainting: a worker thread does it.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, filePath] {
        try {
            promise->addResult(compressImage(filePath));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<QString> SupabaseDataService::uploadDocument(QString bucket, QString path, QString filePath,
                                                         bool replace) const {
    supabase::SupabaseClient& client = *m_client;
    checkUploadFile(filePath, bucket);
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) throw UploadRefusal(filePath, UploadRefusal::Reason::unreadable);
    // Checked again on what was opened: the file may have grown since it was looked at.
    if (file->size() > uploadLimits::maxBytes(bucket))
        throw UploadRefusal(filePath, UploadRefusal::Reason::tooLarge, uploadLimits::maxBytes(bucket));
    std::exception_ptr failure;
    try {
        co_await client.storage().uploadDevice(bucket, path, file, QString(), replace, u"3600"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) rethrowForFile(filePath, failure);
    co_return client.storage().getPublicUrl(bucket, path).toString();
}

QCoro::Task<QString> SupabaseDataService::uploadCompressedImage(QString bucket, QString path,
                                                                QString filePath) const {
    supabase::SupabaseClient& client = *m_client;
    checkUploadFile(filePath);
    QByteArray jpeg;
    try {
        jpeg = co_await compressImageAside(filePath);
    } catch (const std::runtime_error&) {
        // Still there but nothing came of it: no picture a reader understands.
        checkUploadFile(filePath);
        throw UploadRefusal(filePath, UploadRefusal::Reason::notAnImage);
    }
    if (jpeg.size() > uploadLimits::maxBytes(bucket))
        throw UploadRefusal(filePath, UploadRefusal::Reason::tooLarge, uploadLimits::maxBytes(bucket));
    std::exception_ptr failure;
    try {
        co_await client.storage().upload(bucket, path, jpeg, u"image/jpeg"_s, true, u"3600"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) rethrowForFile(filePath, failure);
    co_return client.storage().getPublicUrl(bucket, path).toString();
}

QCoro::Task<> SupabaseDataService::removeStoredObject(QString bucket, QString path) const {
    supabase::SupabaseClient& client = *m_client;
    const QStringList paths{path};
    co_await client.storage().remove(bucket, paths);
}

std::optional<QString> SupabaseDataService::storedObjectPath(const QString& address, const QString& bucket) {
    const QString marker = u'/' + bucket + u'/';
    const qsizetype at = address.lastIndexOf(marker);
    if (bucket.isEmpty() || at < 0) return std::nullopt;
    const QString path = address.mid(at + marker.size());
    if (path.isEmpty()) return std::nullopt;
    return path;
}
