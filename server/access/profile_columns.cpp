/*
 * Names the profile columns that anyone of the school reads, and masks a profile row down to them.
 * Every other key stays present but reads empty or null.
 */
#include "access/profile_columns.h"

using namespace Qt::StringLiterals;

namespace server::profileColumns {

const QStringList& shared() {
    // The gender too: a chat names an educator sender "Educatore" or "Educatrice" by it.
    static const QStringList columns{u"id"_s,   u"school_id"_s, u"first_name"_s,  u"last_name"_s,
                                     u"role"_s, u"gender"_s,    u"is_approved"_s, u"created_at"_s};
    return columns;
}

// Keys are kept and only values change. For example {first_name:"Ada", phone_number:"3"} becomes
// {first_name:"Ada", phone_number:null}.
QJsonObject hidePrivate(const QJsonObject& row) {
    QJsonObject out;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (shared().contains(it.key()))
            out.insert(it.key(), it.value());
        else if (it.key() == u"email"_s)
            out.insert(it.key(), QString());
        else if (it.key() == u"requires_password_change"_s)
            out.insert(it.key(), false);
        else
            out.insert(it.key(), QJsonValue::Null);
    }
    return out;
}

} // namespace server::profileColumns
