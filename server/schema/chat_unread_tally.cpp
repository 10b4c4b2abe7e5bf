#include "schema/chat_unread_tally.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// A room is its school, scope and target; the target is kept as JSON text so that the school-wide room
// (no target) is a key like any other.
const QString kRoomOfNew = u"NEW.school_id, NEW.scope, json_quote(NEW.target_id)"_s;
const QString kRoomOfOld =
    u"school_id = OLD.school_id AND scope = OLD.scope AND target = json_quote(OLD.target_id)"_s;

// The readers a message counts as read for: each named once, the sender left out (a sender's own
// message is never unread to them).
QString readersOf(const QString& row) {
    return u"SELECT DISTINCT value FROM json_each(%1.read_by) WHERE type = 'text' AND value IS NOT %1.sender_id"_s
        .arg(row);
}

QString counted() {
    return u"INSERT INTO chat_room_tally (school_id, scope, target, messages) VALUES (%1, 1) "
           "ON CONFLICT (school_id, scope, target) DO UPDATE SET messages = messages + 1; "
           "INSERT INTO chat_reader_tally (school_id, user_id, scope, target, sent_count, read_count) "
           "SELECT NEW.school_id, NEW.sender_id, NEW.scope, json_quote(NEW.target_id), 1, 0 "
           "WHERE NEW.sender_id IS NOT NULL "
           "ON CONFLICT (school_id, user_id, scope, target) DO UPDATE SET sent_count = sent_count + 1; "
           "INSERT INTO chat_reader_tally (school_id, user_id, scope, target, sent_count, read_count) "
           "SELECT NEW.school_id, value, NEW.scope, json_quote(NEW.target_id), 0, 1 FROM (%2) WHERE true "
           "ON CONFLICT (school_id, user_id, scope, target) DO UPDATE SET read_count = read_count + 1;"_s.arg(
               kRoomOfNew, readersOf(u"NEW"_s));
}

QString uncounted() {
    return u"UPDATE chat_room_tally SET messages = messages - 1 WHERE %1; "
           "DELETE FROM chat_room_tally WHERE %1 AND messages <= 0; "
           "UPDATE chat_reader_tally SET sent_count = sent_count - 1 WHERE %1 AND user_id = OLD.sender_id; "
           "UPDATE chat_reader_tally SET read_count = read_count - 1 WHERE %1 AND user_id IN (%2);"_s.arg(
               kRoomOfOld, readersOf(u"OLD"_s));
}

bool tableExists(Database& db, const QString& name) {
    QSqlQuery query(db.connection());
    query.prepare(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"_s);
    query.addBindValue(name);
    return query.exec() && query.next();
}

// The counts of the messages written before the tally existed.
void countExisting(Database& db) {
    db.exec(u"INSERT INTO chat_room_tally (school_id, scope, target, messages) "
            "SELECT school_id, scope, json_quote(target_id), count(*) FROM chat_messages "
            "GROUP BY school_id, scope, json_quote(target_id)"_s);
    db.exec(u"INSERT INTO chat_reader_tally (school_id, user_id, scope, target, sent_count, read_count) "
            "SELECT school_id, sender_id, scope, json_quote(target_id), count(*), 0 FROM chat_messages "
            "WHERE sender_id IS NOT NULL GROUP BY school_id, sender_id, scope, json_quote(target_id)"_s);
    db.exec(
        u"INSERT INTO chat_reader_tally (school_id, user_id, scope, target, sent_count, read_count) "
        "SELECT school_id, reader, scope, target, 0, count(*) FROM ("
        " SELECT DISTINCT m.id, m.school_id, j.value AS reader, m.scope, json_quote(m.target_id) AS target"
        " FROM chat_messages m, json_each(m.read_by) j WHERE j.type = 'text' AND j.value IS NOT m.sender_id"
        ") WHERE true GROUP BY school_id, reader, scope, target "
        "ON CONFLICT (school_id, user_id, scope, target) DO UPDATE SET read_count = excluded.read_count"_s);
}

} // namespace

void ChatUnreadTally::install(Database& db) {
    const bool fresh = !tableExists(db, u"chat_room_tally"_s);
    db.exec(u"CREATE TABLE IF NOT EXISTS chat_room_tally (school_id TEXT, scope TEXT, target TEXT, "
            "messages INTEGER NOT NULL, PRIMARY KEY (school_id, scope, target))"_s);
    db.exec(u"CREATE TABLE IF NOT EXISTS chat_reader_tally (school_id TEXT, user_id TEXT, scope TEXT, "
            "target TEXT, sent_count INTEGER NOT NULL, read_count INTEGER NOT NULL, "
            "PRIMARY KEY (school_id, user_id, scope, target))"_s);
    db.exec(
        u"CREATE TRIGGER IF NOT EXISTS chat_tally_insert AFTER INSERT ON chat_messages BEGIN %1 END"_s.arg(
            counted()));
    db.exec(
        u"CREATE TRIGGER IF NOT EXISTS chat_tally_delete AFTER DELETE ON chat_messages BEGIN %1 END"_s.arg(
            uncounted()));
    // A message moved to another room, another sender or another read list: out of its old counts, into
    // its new ones.
    db.exec(u"CREATE TRIGGER IF NOT EXISTS chat_tally_update AFTER UPDATE OF school_id, sender_id, scope, "
            "target_id, read_by ON chat_messages BEGIN %1 %2 END"_s.arg(uncounted(), counted()));
    if (fresh) countExisting(db);
}

QString ChatUnreadTally::unreadQuery() {
    return u"SELECT scope, target, unread FROM ("
           " SELECT r.scope, json_extract(r.target, '$') AS target,"
           " r.messages - ifnull(c.sent_count, 0) - ifnull(c.read_count, 0) AS unread"
           " FROM chat_room_tally r LEFT JOIN chat_reader_tally c ON c.school_id = r.school_id"
           " AND c.user_id = ? AND c.scope = r.scope AND c.target = r.target"
           " WHERE r.school_id = ?) WHERE unread > 0"_s;
}

} // namespace server
