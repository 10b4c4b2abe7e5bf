/*
 * Turns the server's codes for refusals for lack of space into Italian sentences. Both lookups
 * return an empty string for any other code, so a caller can test isEmpty() and fall back to its
 * own wording.
 */
#include "widgets/space_errors.h"

using namespace Qt::StringLiterals;

namespace spaceErrors {

namespace {

// Shared by both lookups, so a full disk reads the same whichever API reported it.
QString diskFull() {
    return u"Il server della scuola ha quasi esaurito lo spazio su disco: per ora non si possono salvare "
           u"file. Avvisa la segreteria."_s;
}

} // namespace

QString forStorage(const QString& code) {
    if (code == u"InsufficientStorage"_s) return diskFull();
    if (code == u"QuotaExceeded"_s)
        return u"La scuola ha esaurito lo spazio per i file: elimina quelli che non servono più o avvisa la "
               u"segreteria."_s;
    if (code == u"ShareExceeded"_s)
        return u"La tua famiglia ha esaurito lo spazio per i file: elimina quelli che non servono più o "
               u"chiedi alla segreteria."_s;
    if (code == u"EntityTooLarge"_s) return u"Il file è troppo grande per essere caricato."_s;
    return {};
}

QString forData(const QString& code) {
    // The data API's code for a full disk.
    return code == u"53100"_s ? diskFull() : QString();
}

} // namespace spaceErrors
