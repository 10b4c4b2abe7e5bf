/*
 * Folds text for search: it decomposes the text, drops the combining marks and case folds the
 * rest.
 */
#include "utils/search_fold.h"

QString searchFold(const QString& text) {
    // Compatibility decomposition splits "ò" into "o" plus a combining grave, which the loop below
    // drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    return folded.toCaseFolded();
}
