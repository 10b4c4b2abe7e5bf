/*
 * Builds the label shown above a chat message from a profiles row, and reads that row for one
 * sender id.
 */
#include "services/data/sender_name.h"

#include "supabase/supabase_client.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

QString senderDisplayName(const QJsonObject& profileRow) {
    QString name =
        profileRow.value(u"first_name"_s).toString() + u' ' + profileRow.value(u"last_name"_s).toString();
    const QString role = profileRow.value(u"role"_s).toString();
    if (role == u"EDUCATOR"_s) {
        // Any gender not beginning with M, including a missing one, gives the feminine suffix.
        const bool male = profileRow.value(u"gender"_s).toString().toUpper().startsWith(u'M');
        name += male ? u" (Educatore)"_s : u" (Educatrice)"_s;
    } else if (role == u"ADMIN"_s) {
        name += u" (Scuola)"_s;
    }
    return name;
}

QCoro::Task<QString> fetchSenderName(std::shared_ptr<supabase::SupabaseClient> client, QString senderId) {
    // Only the four columns senderDisplayName uses are read, and single() lets the answer be taken
    // as one object.
    const QJsonValue row = co_await client->from(u"profiles"_s)
                               .select(u"first_name, last_name, role, gender"_s)
                               .eq(u"id"_s, senderId)
                               .single()
                               .execute();
    co_return senderDisplayName(row.toObject());
}
