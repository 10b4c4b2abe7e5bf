#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <array>

enum class UserRole { admin, educator, parent, delegate, unknown };

inline constexpr std::array<UserRole, 5> allUserRoles{UserRole::admin, UserRole::educator, UserRole::parent,
                                                      UserRole::delegate, UserRole::unknown};

// The text stored in `profiles.role`: "ADMIN", "EDUCATOR", "PARENT", "DELEGATE"; empty for `unknown`,
// which is never stored.
QString storedName(UserRole role);

// The enumerator's own name in lower case ("admin", "educator", …), as routes use it.
QString lowerName(UserRole role);

// Reads a stored role: the text is upper-cased and compared exactly with the four stored texts, so
// "educator" is `educator` while " PARENT" (with a blank) or any other text is `unknown`.
UserRole userRoleFromStored(const QString& text);
// A missing value counts as empty text; a value that is not text counts as its text.
UserRole userRoleFromStored(const QJsonValue& value);

Q_DECLARE_METATYPE(UserRole)
