#pragma once

// How the sender of a message is named above its text, and the read of the sender's profile.

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace supabase {
class SupabaseClient;
}

// First name, a blank and last name, then the role's suffix: an "EDUCATOR" whose gender, upper-cased,
// begins with "M" is " (Educatore)", any other " (Educatrice)"; "ADMIN" is " (Scuola)". Roles compare
// exactly, so every other text (parents, delegates, a role in lower case) has no suffix.
QString senderDisplayName(const QJsonObject& profileRow);

// Reads the sender's `profiles` row (exactly one expected) and names it. Throws the backend's error
// when the row is missing, several match, or the server does not answer.
QCoro::Task<QString> fetchSenderName(std::shared_ptr<supabase::SupabaseClient> client, QString senderId);
