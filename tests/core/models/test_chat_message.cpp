/*
 * Checks the chat message model: turning stored scope text into a ChatScope, building chat keys
 * from a scope and an optional target, reading message rows and writing insert rows. Scope text is
 * matched exactly against the stored upper-case forms, and any other text falls back to
 * ChatScope::global instead of failing. chatKey is checked both on raw scope text and on the enum
 * read from that text, so the two overloads must agree for every known scope. Malformed rows go
 * through failsOnColumn with the column the error must name.
 */
#include "model_test_support.h"
#include "models/chat_message.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class ChatMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    // Only the exact upper-case stored text maps to a scope. Lower case, the enumerator's own name
    // and unknown words all read as global.
    void readsScopes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ChatScope>("expected");
        QTest::newRow("GLOBAL") << u"GLOBAL"_s << ChatScope::global;
        QTest::newRow("CLASS") << u"CLASS"_s << ChatScope::classGroup;
        QTest::newRow("CLASS_PARENTS") << u"CLASS_PARENTS"_s << ChatScope::classParents;
        QTest::newRow("FAMILY") << u"FAMILY"_s << ChatScope::family;
        QTest::newRow("lower case is not a stored text") << u"family"_s << ChatScope::global;
        QTest::newRow("enumerator name") << u"classGroup"_s << ChatScope::global;
        QTest::newRow("unknown") << u"STAFF"_s << ChatScope::global;
    }
    void readsScopes() {
        QFETCH(QString, stored);
        QFETCH(ChatScope, expected);
        QCOMPARE(chatScopeFromStored(stored), expected);
        QJsonObject message = row(R"({"id":"m","school_id":"s","sender_id":"u","content":"ciao",
                                      "created_at":"2025-03-05T10:00:00+00:00"})");
        // The same text also goes through a full message row, so fromJson must apply the same
        // scope mapping as chatScopeFromStored.
        message.insert(u"scope"_s, stored);
        QCOMPARE(ChatMessage::fromJson(message).scope, expected);
    }

    // A key is the scope text alone when there is no target; otherwise it is the scope, an
    // underscore and the target, so CLASS with k1 gives CLASS_k1.
    void chatKeys_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("key");
        QTest::newRow("global, no target") << u"GLOBAL"_s << QString() << u"GLOBAL"_s;
        QTest::newRow("class") << u"CLASS"_s << u"k1"_s << u"CLASS_k1"_s;
        QTest::newRow("class parents") << u"CLASS_PARENTS"_s << u"k1"_s << u"CLASS_PARENTS_k1"_s;
        QTest::newRow("family") << u"FAMILY"_s << u"c7"_s << u"FAMILY_c7"_s;
        QTest::newRow("unknown scope keeps its own text") << u"STAFF"_s << u"x"_s << u"STAFF_x"_s;
    }
    void chatKeys() {
        QFETCH(QString, scope);
        QFETCH(QString, target);
        QFETCH(QString, key);
        // A null QString in the data row stands for no target, so it becomes nullopt rather than
        // an empty id.
        const std::optional<QString> targetId = target.isNull() ? std::nullopt : std::optional(target);
        QCOMPARE(chatKey(scope, targetId), key);
        // STAFF is skipped for the enum overload because it reads as global, which would give
        // GLOBAL_x instead of STAFF_x.
        if (scope != u"STAFF") QCOMPARE(chatKey(chatScopeFromStored(scope), targetId), key);
    }

    // A missing scope fails even though an unknown scope text does not: the column must be present
    // and must be text.
    void unreadableMessages_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("column");
        QTest::newRow("no scope") << QByteArray(R"({"id":"m","school_id":"s","sender_id":"u","content":"c",
                                      "created_at":"2025-03-05T10:00:00"})")
                                  << u"scope"_s;
        QTest::newRow("scope a number") << QByteArray(R"({"id":"m","school_id":"s","sender_id":"u","scope":1,
                                            "content":"c","created_at":"2025-03-05T10:00:00"})")
                                        << u"scope"_s;
        QTest::newRow("created_at not a date")
            << QByteArray(R"({"id":"m","school_id":"s","sender_id":"u","scope":"GLOBAL","content":"c",
                 "created_at":"adesso"})")
            << u"created_at"_s;
        QTest::newRow("no sender") << QByteArray(R"({"id":"m","school_id":"s","scope":"GLOBAL","content":"c",
                                       "created_at":"2025-03-05T10:00:00"})")
                                   << u"sender_id"_s;
        QTest::newRow("read_by not a list")
            << QByteArray(R"({"id":"m","school_id":"s","sender_id":"u","scope":"GLOBAL","content":"c",
                 "created_at":"2025-03-05T10:00:00","read_by":"u2"})")
            << u"read_by"_s;
    }
    void unreadableMessages() {
        QFETCH(QByteArray, json);
        QFETCH(QString, column);
        QVERIFY(failsOnColumn([&] { ChatMessage::fromJson(row(json)); }, column));
    }

    void messageRows() {
        const ChatMessage read = ChatMessage::fromJson(row(R"({"id":"9b1c","school_id":"s1","sender_id":"u1",
            "scope":"CLASS","target_id":"k1","content":"Buongiorno","created_at":"2025-03-05T09:00:00.123456+00:00"})"));
        // 09:00:00.123456 UTC reads as 10:00 local in March, with the microseconds cut to 123 ms.
        // An absent read_by reads as an empty list.
        QCOMPARE(read.createdAt, local(2025, 3, 5, 10, 0, 0, 123));
        QCOMPARE(read.readBy, QStringList());
        QCOMPARE(read.chatKey(), u"CLASS_k1"_s);

        ChatMessage sent = read;
        // provisionalId puts msg_ in front of the millisecond count.
        sent.id = ChatMessage::provisionalId(1741165200000);
        QCOMPARE(sent.id, u"msg_1741165200000"_s);
        // The insert row leaves out the provisional id, while a real id is included further down.
        // created_at is written as local time with milliseconds and no offset, and read_by is
        // written as an empty array.
        const QJsonObject expected =
            row(R"({"school_id":"s1","sender_id":"u1","scope":"CLASS","target_id":"k1",
            "content":"Buongiorno","created_at":"2025-03-05T10:00:00.123","read_by":[]})");
        QCOMPARE(sent.toInsertJson(), expected);

        // A real id is sent; a global message writes a null target.
        sent.id = u"9b1c"_s;
        sent.scope = ChatScope::global;
        sent.targetId.reset();
        QJsonObject withId = expected;
        withId.insert(u"id"_s, u"9b1c"_s);
        withId.insert(u"scope"_s, u"GLOBAL"_s);
        // The target is written as an explicit null, not dropped.
        withId.insert(u"target_id"_s, QJsonValue::Null);
        QCOMPARE(sent.toInsertJson(), withId);
    }
};

PIMBROOK_TEST_CLASS(ChatMessageTest)
#include "test_chat_message.moc"
