// A chat room's list put together from its live newest page and the older pages it read.

#include "services/rules/chat_pages.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base(QDate(2025, 3, 5), QTime(9, 0));

// "id@minute" per message, oldest first.
QList<ChatMessage> messages(const QStringList& specs) {
    QList<ChatMessage> out;
    for (const QString& spec : specs) {
        ChatMessage m;
        m.id = spec.section(u'@', 0, 0);
        m.createdAt = base.addSecs(60 * spec.section(u'@', 1, 1).toInt());
        m.content = m.id;
        out.append(m);
    }
    return out;
}

QStringList ids(const QList<ChatMessage>& list) {
    QStringList out;
    for (const ChatMessage& m : list)
        out.append(m.id);
    return out;
}

} // namespace

class ChatPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newestPage_data() {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first delivery")
            << QStringList() << QStringList{u"c@3"_s, u"d@4"_s} << QStringList{u"c"_s, u"d"_s};
        // An older page read before stays; a message that left the page as a newer one came stays too.
        QTest::newRow("a new message pushes the oldest out of the page")
            << QStringList{u"a@1"_s, u"b@2"_s, u"c@3"_s, u"d@4"_s}
            << QStringList{u"c@3"_s, u"d@4"_s, u"e@5"_s}
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        // Of the page's first moment: the cut fell between two messages of one minute.
        QTest::newRow("same moment as the page's first")
            << QStringList{u"b@3"_s, u"c@3"_s, u"d@4"_s} << QStringList{u"c@3"_s, u"d@4"_s}
            << QStringList{u"b"_s, u"c"_s, u"d"_s};
        // A message gone from within the page's span is gone from the room.
        QTest::newRow("a message of the page removed")
            << QStringList{u"a@1"_s, u"c@3"_s, u"d@4"_s} << QStringList{u"a@1"_s, u"d@4"_s}
            << QStringList{u"a"_s, u"d"_s};
        QTest::newRow("empty page empties the room")
            << QStringList{u"a@1"_s} << QStringList() << QStringList();
    }
    void newestPage() {
        QFETCH(QStringList, held);
        QFETCH(QStringList, page);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(chatPages::withNewestPage(messages(held), messages(page))), expected);
    }

    void olderPageGoesBeforeWithoutDoubles() {
        const auto held = messages({u"c@3"_s, u"d@4"_s});
        QCOMPARE(ids(chatPages::withOlderPage(held, messages({u"a@1"_s, u"b@2"_s, u"c@3"_s}))),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        QCOMPARE(ids(chatPages::withOlderPage(held, {})), (QStringList{u"c"_s, u"d"_s}));
    }
};

PIMBROOK_TEST_CLASS(ChatPagesTest)
#include "test_chat_pages.moc"
