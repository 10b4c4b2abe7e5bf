#pragma once

// How the educator account form reads what the administrator typed: the full name split in two, and the
// e-mail completed with the school's account domain (or shown without it).

#include <QString>

namespace educatorAccount {

struct NameParts {
    QString firstName;
    QString lastName;
    bool operator==(const NameParts&) const = default;
};

// The trimmed text split at its first space: the text after it is the last name, taken whole (a second
// space stays at its start). No space: the whole text is the first name.
NameParts splitName(const QString& fullName);

// The trimmed text, with "@" + `domain` appended when it holds no "@".
QString completeEmail(const QString& typed, const QString& domain);

// What the form shows of a stored address: its local part when it ends with "@" + `domain`, else all of it.
QString shownEmail(const QString& stored, const QString& domain);

} // namespace educatorAccount
