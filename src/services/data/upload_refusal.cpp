#include "services/data/upload_refusal.h"

#include "services/rules/upload_limits.h"
#include "supabase/supabase_error.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString sentence(const QString& name, UploadRefusal::Reason reason, qint64 limitBytes) {
    switch (reason) {
    case UploadRefusal::Reason::tooLarge:
        if (limitBytes <= 0) return u"%1 è troppo grande per essere caricato."_s.arg(name);
        return u"%1 è troppo grande per essere caricato: il limite è %2."_s.arg(
            name, uploadLimits::sizeText(limitBytes));
    case UploadRefusal::Reason::schoolSpaceSpent:
        return u"%1 non è stato caricato: la scuola ha esaurito lo spazio per i file. Elimina quelli che non "
               u"servono più o avvisa la segreteria."_s.arg(name);
    case UploadRefusal::Reason::familyShareSpent:
        return u"%1 non è stato caricato: la tua famiglia ha esaurito lo spazio per i file. Elimina quelli "
               u"che non servono più o chiedi alla segreteria."_s.arg(name);
    case UploadRefusal::Reason::serverDiskFull:
        return u"%1 non è stato caricato: il server della scuola ha quasi esaurito lo spazio su disco. "
               u"Avvisa la segreteria."_s.arg(name);
    case UploadRefusal::Reason::unreadable:
        return u"Impossibile leggere il file %1: non si trova più sul disco o non si può aprire. Sceglilo di "
               u"nuovo."_s.arg(name);
    case UploadRefusal::Reason::notAnImage:
        return u"%1 non è un'immagine leggibile: scegli una foto."_s.arg(name);
    }
    return name;
}

} // namespace

UploadRefusal::UploadRefusal(const QString& filePath, Reason reason, qint64 limitBytes)
    : std::runtime_error(sentence(QFileInfo(filePath).fileName(), reason, limitBytes).toStdString())
    , m_fileName(QFileInfo(filePath).fileName())
    , m_reason(reason) {}

void checkUploadFile(const QString& filePath, const QString& bucket) {
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        throw UploadRefusal(filePath, UploadRefusal::Reason::unreadable);
    if (bucket.isEmpty()) return;
    const qint64 limit = uploadLimits::maxBytes(bucket);
    if (info.size() > limit) throw UploadRefusal(filePath, UploadRefusal::Reason::tooLarge, limit);
}

void rethrowForFile(const QString& filePath, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const supabase::Error& refused) {
        if (refused.kind() != supabase::Error::Kind::Storage) throw;
        const QString code = refused.code();
        if (code == u"QuotaExceeded"_s)
            throw UploadRefusal(filePath, UploadRefusal::Reason::schoolSpaceSpent);
        if (code == u"ShareExceeded"_s)
            throw UploadRefusal(filePath, UploadRefusal::Reason::familyShareSpent);
        if (code == u"InsufficientStorage"_s)
            throw UploadRefusal(filePath, UploadRefusal::Reason::serverDiskFull);
        // Also a body refused by its declared length before storage saw it (status 413, any body).
        if (code == u"EntityTooLarge"_s || refused.status() == 413)
            throw UploadRefusal(filePath, UploadRefusal::Reason::tooLarge);
        throw;
    }
}
