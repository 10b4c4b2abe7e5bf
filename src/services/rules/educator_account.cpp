/*
 * Pure string helpers for the educator account form that split a name and add or strip the
 * school's e-mail domain; none of them calls another.
 */
#include "services/rules/educator_account.h"

namespace educatorAccount {

NameParts splitName(const QString& fullName) {
    const QString name = fullName.trimmed();
    const qsizetype space = name.indexOf(u' ');
    if (space < 0) return {name, QString()};
    return {name.left(space), name.mid(space + 1)};
}

QString completeEmail(const QString& typed, const QString& domain) {
    const QString email = typed.trimmed();
    if (email.contains(u'@')) return email;
    return email + u'@' + domain;
}

QString shownEmail(const QString& stored, const QString& domain) {
    const QString ending = u'@' + domain;
    // The empty check matters: with an empty domain the ending would be a bare "@", and an address
    // ending in "@" would lose it.
    if (!domain.isEmpty() && stored.endsWith(ending)) return stored.chopped(ending.size());
    return stored;
}

} // namespace educatorAccount
