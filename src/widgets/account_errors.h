#pragma once

// The account service's refusals (creating and changing other people's accounts) in Italian: ErrorHandler
// words them through message(); the dialogs that create accounts tell an e-mail another account holds
// apart, to show their own sentence under the e-mail field, and check a new password's length before
// sending it.

#include "widgets/text_field.h"

#include <QString>
#include <exception>

namespace accountErrors {

// The sentence for the service's error text (its own refusal, or an operation's prefix followed by the
// authentication service's error) and HTTP status.
QString message(const QString& serviceText, int status);

bool isEmailTaken(const std::exception& error);
bool isEmailTaken(std::exception_ptr error);

QString shortPassword();
// The e-mail refusal as the office reads it, and as a parent does.
QString emailTakenForOffice();
QString emailTakenForParent();

// A new password: `emptyMessage` when nothing is typed (none: an empty text passes), shortPassword()
// under six characters.
TextField::Validator newPassword(const QString& emptyMessage = {});

} // namespace accountErrors
