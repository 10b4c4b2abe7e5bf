// The parent's chat list: the chats of each child by whether it has a class, the rooms they open, and
// their unread state from the chat counters.

#include "services/rules/parent_chat_list.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The class id is optional; both nullopt and an empty string stand for "no class".
ChildProfile chatListChild(const QString& id, const QString& first, std::optional<QString> classId) {
    ChildProfile c;
    c.id = id;
    c.childInfo.firstName = first;
    c.assignedClassId = std::move(classId);
    return c;
}

// "HEADING: key* key" per child, a star after an unread chat's key.
QStringList describeBlocks(const QList<parentChats::ChildChats>& blocks) {
    QStringList lines;
    for (const auto& block : blocks) {
        QStringList chats;
        for (const auto& chat : block.chats)
            chats.append(chatKey(chat.scope, chat.targetId) + (chat.unread ? u"*"_s : QString()));
        lines.append(block.heading + u": "_s + chats.join(u' '));
    }
    return lines;
}

using Counts = QMap<QString, int>;

} // namespace

class ParentChatListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A child with a class gets three chats: the class board, the class parents' chat and the
    // family chat. A child without a class gets only the family chat. Each heading uses the
    // upper-case first name.
    void chatsByChild_data() {
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("nothing unread") << Counts{}
                                        << QStringList{u"CHAT DI ANNA: CLASS_a CLASS_PARENTS_a FAMILY_anna"_s,
                                                       u"CHAT DI LUCA: CLASS_a CLASS_PARENTS_a FAMILY_luca"_s,
                                                       u"CHAT DI BRUNO: FAMILY_bruno"_s};
        // Two children of one class share the class's chats, and so their dots.
        QTest::newRow("the class parents' chat, under both children")
            << Counts{{u"CLASS_PARENTS_a"_s, 2}}
            << QStringList{u"CHAT DI ANNA: CLASS_a CLASS_PARENTS_a* FAMILY_anna"_s,
                           u"CHAT DI LUCA: CLASS_a CLASS_PARENTS_a* FAMILY_luca"_s,
                           u"CHAT DI BRUNO: FAMILY_bruno"_s};
        QTest::newRow("each private chat by its own child")
            << Counts{{u"FAMILY_luca"_s, 1}, {u"CLASS_a"_s, 3}}
            << QStringList{u"CHAT DI ANNA: CLASS_a* CLASS_PARENTS_a FAMILY_anna"_s,
                           u"CHAT DI LUCA: CLASS_a* CLASS_PARENTS_a FAMILY_luca*"_s,
                           u"CHAT DI BRUNO: FAMILY_bruno"_s};
        // A count of 0 does not make a chat unread, and counts for keys no child has change
        // nothing.
        QTest::newRow("a count of 0, and keys of other chats")
            << Counts{{u"FAMILY_bruno"_s, 0}, {u"CLASS_b"_s, 4}, {u"FAMILY_other"_s, 1}}
            << QStringList{u"CHAT DI ANNA: CLASS_a CLASS_PARENTS_a FAMILY_anna"_s,
                           u"CHAT DI LUCA: CLASS_a CLASS_PARENTS_a FAMILY_luca"_s,
                           u"CHAT DI BRUNO: FAMILY_bruno"_s};
    }
    void chatsByChild() {
        QFETCH(Counts, counts);
        QFETCH(QStringList, blocks);
        // The first two children share class "a", so the class chats appear under both of them
        // with the same unread mark.
        const QList<ChildProfile> children{chatListChild(u"anna"_s, u"Anna"_s, u"a"_s),
                                           chatListChild(u"luca"_s, u"Luca"_s, u"a"_s),
                                           chatListChild(u"bruno"_s, u"Bruno"_s, std::nullopt)};
        QCOMPARE(describeBlocks(parentChats::childChats(children, counts)), blocks);
    }

    // An empty class id is treated like nullopt, so the child gets only the family chat.
    void blankClassIdIsNoClass() {
        QCOMPARE(describeBlocks(parentChats::childChats({chatListChild(u"k"_s, u"Lia"_s, QString())}, {})),
                 QStringList{u"CHAT DI LIA: FAMILY_k"_s});
    }

    // What each card opens: the parents' class chat is titled "Chat Genitori"; parents only read the
    // school-wide chat and the class board.
    void roomsTheCardsOpen() {
        const auto blocks = parentChats::childChats({chatListChild(u"anna"_s, u"Anna"_s, u"a"_s)}, {});
        QCOMPARE(blocks.size(), 1);
        QStringList rooms;
        // The school-wide chat from schoolChat is listed first, followed by the one child's three
        // chats.
        for (const auto& chat : QList{parentChats::schoolChat({})} + blocks.first().chats)
            rooms.append(chat.title + u" → "_s + chat.roomTitle +
                         (chat.readOnly ? u" (sola lettura)"_s : QString()));
        QCOMPARE(rooms, (QStringList{u"Chat Globale Scuola → Chat Globale Scuola (sola lettura)"_s,
                                     u"Bacheca di Sezione → Bacheca di Sezione (sola lettura)"_s,
                                     u"Chat Genitori di Sezione → Chat Genitori"_s,
                                     u"Chat Privata → Chat Privata"_s}));
        // The school-wide chat is unread only when the GLOBAL counter is above 0.
        QVERIFY(parentChats::schoolChat({{u"GLOBAL"_s, 1}}).unread);
        QVERIFY(!parentChats::schoolChat({{u"GLOBAL"_s, 0}}).unread);
    }
};

PIMBROOK_TEST_CLASS(ParentChatListTest)
#include "test_parent_chat_list.moc"
