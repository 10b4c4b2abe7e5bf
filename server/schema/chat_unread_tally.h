#pragma once

// Unread chat messages counted as they are written, so that a reader's counts cost the school's rooms and
// not its chat history. Per room the messages it holds, and per reader and room the messages the reader
// sent and those of others the reader has read; unread is the difference. Triggers on `chat_messages`
// keep both, whichever path writes (data API, procedures, seeding, plain SQL).

#include "core/database.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace server {

class ChatUnreadTally {
public:
    // Creates the kept counts and their triggers; counts the existing messages when the kept counts are
    // new to this database. Runs inside the schema's transaction.
    static void install(Database& db);

    // The query giving, per room of `schoolId` with unread messages for `userId`, its scope, its target
    // (null for the school-wide room) and the count. Binds: user, school.
    static QString unreadQuery();
};

} // namespace server
