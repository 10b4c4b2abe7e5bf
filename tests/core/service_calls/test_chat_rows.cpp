// How a delivery of the school's chat rows becomes a chat room's list and the unread counters.

#include "models/read_error.h"
#include "record_ids.h"
#include "services/data/chat_message_stream.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::idsOf;

namespace {

const QDateTime cutoff = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);

QJsonObject row(const QString& id, const QString& school, const QString& scope, const QJsonValue& target,
                const QString& createdAt, const QString& sender = u"someone"_s,
                const QJsonValue& readBy = QJsonArray()) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"sender_id"_s, sender},
            {u"scope"_s, scope},
            {u"target_id"_s, target},
            {u"content"_s, u"Ciao"_s},
            {u"created_at"_s, createdAt},
            {u"read_by"_s, readBy}};
}

} // namespace

class ChatRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chatRoomKeepsItsChatOnly_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("target"); // empty: none
        QTest::addColumn<QStringList>("expected");

        // One delivery with every kind of neighbour of the chats asked for below.
        QTest::newRow("global: no targeted rows, no other school")
            << int(ChatScope::global) << QString() << QStringList{u"g_old_ok"_s, u"g"_s};
        QTest::newRow("class chat of c1 only")
            << int(ChatScope::classGroup) << u"c1"_s << QStringList{u"class_c1"_s};
        QTest::newRow("class parents is another chat than class")
            << int(ChatScope::classParents) << u"c1"_s << QStringList{u"parents_c1"_s};
        QTest::newRow("family chat of a child") << int(ChatScope::family) << u"k7"_s << QStringList{};
    }
    void chatRoomKeepsItsChatOnly() {
        QFETCH(int, scope);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        const QJsonArray rows{
            row(u"g"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s),
            row(u"g_targeted"_s, u"S"_s, u"GLOBAL"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s),
            row(u"g_other_school"_s, u"T"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s),
            row(u"g_too_old"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-01T09:59:59Z"_s),
            row(u"g_old_ok"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-01T10:00:00Z"_s),
            row(u"class_c1"_s, u"S"_s, u"CLASS"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s),
            row(u"class_c2"_s, u"S"_s, u"CLASS"_s, u"c2"_s, u"2025-03-02T09:00:00Z"_s),
            row(u"parents_c1"_s, u"S"_s, u"CLASS_PARENTS"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s),
            row(u"unknown_scope"_s, u"S"_s, u"STAFF"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s),
        };
        const auto targetId = target.isEmpty() ? std::nullopt : std::optional<QString>(target);
        QCOMPARE(idsOf(services::chatRoomMessages(rows, u"S"_s, ChatScope(scope), targetId, cutoff)),
                 expected);
    }

    void chatRoomIsOldestFirstAcrossZones() {
        const QJsonArray rows{
            row(u"third"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T12:00:00+01:00"_s),
            row(u"first"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T10:30:00Z"_s),
            row(u"second"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T10:45:00.000Z"_s),
        };
        QCOMPARE(idsOf(services::chatRoomMessages(rows, u"S"_s, ChatScope::global, std::nullopt, cutoff)),
                 (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    }

    // The backend delivers the newest first; of one moment, the message written last comes first.
    void messagesOfOneMomentKeepTheOrderTheyWereWritten() {
        const QJsonArray rows{
            row(u"newest"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T10:31:00Z"_s),
            row(u"written_last"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T10:30:00.123Z"_s),
            row(u"written_first"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T10:30:00.123Z"_s),
            row(u"oldest"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-05T10:29:00Z"_s),
        };
        QCOMPARE(idsOf(services::chatRoomMessages(rows, u"S"_s, ChatScope::global, std::nullopt, cutoff)),
                 (QStringList{u"oldest"_s, u"written_first"_s, u"written_last"_s, u"newest"_s}));
    }

    void unreadableDeliveries_data() {
        QTest::addColumn<QJsonValue>("createdAt");
        QTest::addColumn<QString>("column");
        QTest::newRow("created_at missing") << QJsonValue(QJsonValue::Undefined) << u"created_at"_s;
        QTest::newRow("created_at not text") << QJsonValue(1741000000) << u"created_at"_s;
        QTest::newRow("created_at that does not parse passes the cut-off, then fails")
            << QJsonValue(u"ieri"_s) << u"created_at"_s;
    }
    void unreadableDeliveries() {
        QFETCH(QJsonValue, createdAt);
        QFETCH(QString, column);
        QJsonObject bad = row(u"bad"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, QString());
        if (createdAt.isUndefined())
            bad.remove(u"created_at"_s);
        else
            bad.insert(u"created_at"_s, createdAt);
        const QJsonArray rows{row(u"ok"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s),
                              bad};
        try {
            services::chatRoomMessages(rows, u"S"_s, ChatScope::global, std::nullopt, cutoff);
            QFAIL("the delivery was read");
        } catch (const models::ReadError& error) {
            QCOMPARE(error.column(), column);
        }
        // A row of another chat is never read, so its faults do not matter there.
        QVERIFY(services::chatRoomMessages(rows, u"S"_s, ChatScope::family, u"k1"_s, cutoff).isEmpty());
    }

    void unreadCountsPerChatKey() {
        const QString me = u"me"_s;
        const QJsonArray rows{
            row(u"1"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s),
            // Of any age: the counters have no 30-day window.
            row(u"2"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2020-01-01T09:00:00Z"_s),
            row(u"3"_s, u"S"_s, u"CLASS"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s),
            row(u"4"_s, u"S"_s, u"CLASS_PARENTS"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s),
            row(u"5"_s, u"S"_s, u"FAMILY"_s, u"k7"_s, u"2025-03-02T09:00:00Z"_s),
            // Counted under its own stored text.
            row(u"6"_s, u"S"_s, u"STAFF"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s),
            // Never counted: my own, already read by me, read by me among others.
            row(u"7"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s, me),
            row(u"8"_s, u"S"_s, u"CLASS"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s, u"x"_s, QJsonArray{me}),
            row(u"9"_s, u"S"_s, u"FAMILY"_s, u"k7"_s, u"2025-03-02T09:00:00Z"_s, u"x"_s,
                QJsonArray{u"y"_s, me}),
            // Read by someone else only: still unread for me; a null list reads as empty.
            row(u"10"_s, u"S"_s, u"FAMILY"_s, u"k7"_s, u"2025-03-02T09:00:00Z"_s, u"x"_s, QJsonArray{u"y"_s}),
            row(u"11"_s, u"S"_s, u"CLASS"_s, u"c1"_s, u"2025-03-02T09:00:00Z"_s, u"x"_s, QJsonValue::Null),
        };
        const QMap<QString, int> expected{{u"GLOBAL"_s, 2},
                                          {u"CLASS_c1"_s, 2},
                                          {u"CLASS_PARENTS_c1"_s, 1},
                                          {u"FAMILY_k7"_s, 2},
                                          {u"STAFF"_s, 1}};
        QCOMPARE(services::unreadChatCounts(rows, me), expected);
        QVERIFY(services::unreadChatCounts({}, me).isEmpty());
    }

    void unreadCountsFailOnBadRows_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("scope not text") << u"scope"_s << QJsonValue(3);
        QTest::newRow("scope missing") << u"scope"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("read_by not a list") << u"read_by"_s << QJsonValue(u"me"_s);
    }
    void unreadCountsFailOnBadRows() {
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QJsonObject bad = row(u"bad"_s, u"S"_s, u"GLOBAL"_s, QJsonValue::Null, u"2025-03-02T09:00:00Z"_s);
        if (value.isUndefined())
            bad.remove(column);
        else
            bad.insert(column, value);
        try {
            services::unreadChatCounts(QJsonArray{bad}, u"me"_s);
            QFAIL("the delivery was counted");
        } catch (const models::ReadError& error) {
            QCOMPARE(error.column(), column);
        }
    }
};

PIMBROOK_TEST_CLASS(ChatRowsTest)
#include "test_chat_rows.moc"
