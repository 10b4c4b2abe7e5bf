// What each bubble shows, from the rows of the message model: whose message it is, the time, the read
// mark, and where the bubble stands. No backend: the rows are made here.

#include "screens/shared/chat/chat_bubble_delegate.h"
#include "screens/shared/chat/chat_message_model.h"
#include "services/data/sender_name_cache.h"
#include "services/data/sender_name_resolver.h"
#include "test_registry.h"
#include "time_zone_scope.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString me = u"user_me"_s;

ChatMessage chatMessage(const QString& id, const QString& sender, const QStringList& readBy = {},
                        const QString& text = u"Ciao"_s,
                        // Fixed, so that two rows made for one message compare equal.
                        const QDateTime& createdAt = QDateTime(QDate(2024, 5, 6), QTime(9, 30))) {
    ChatMessage m;
    m.id = id;
    m.schoolId = u"S"_s;
    m.senderId = sender;
    m.content = text;
    m.createdAt = createdAt;
    m.readBy = readBy;
    return m;
}

} // namespace

class ChatBubbleTest : public QObject {
    Q_OBJECT

    std::optional<testsupport::TimeZoneScope> m_rome;

private Q_SLOTS:
    void readMark_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("readBy");
        QTest::addColumn<bool>("own");
        QTest::addColumn<ChatMessageModel::ReadMark>("mark");
        // What a screen reader says after the text and time, in place of the drawn ticks.
        QTest::addColumn<QString>("spokenEnd");
        QTest::newRow("own, read by someone")
            << me << QStringList{u"parent_1"_s} << true << ChatMessageModel::ReadMark::read << u", Letto"_s;
        QTest::newRow("own, read by nobody")
            << me << QStringList{} << true << ChatMessageModel::ReadMark::unread << u", Non ancora letto"_s;
        QTest::newRow("someone else's, read")
            << u"other"_s << QStringList{me} << false << ChatMessageModel::ReadMark::none << QString();
        QTest::newRow("someone else's, unread")
            << u"other"_s << QStringList{} << false << ChatMessageModel::ReadMark::none << QString();
    }
    void readMark() {
        QFETCH(QString, sender);
        QFETCH(QStringList, readBy);
        QFETCH(bool, own);
        QFETCH(ChatMessageModel::ReadMark, mark);
        ChatMessageModel model(nullptr);
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOwnUserId(me);
        model.setMessages({chatMessage(u"1"_s, sender, readBy)});
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(ChatMessageModel::IsOwnRole).toBool(), own);
        QCOMPARE(row.data(ChatMessageModel::ReadMarkRole).value<ChatMessageModel::ReadMark>(), mark);
        QCOMPARE(row.data(ChatMessageModel::SenderNameRole).isValid(), !own);
        QFETCH(QString, spokenEnd);
        const QString spoken = row.data(Qt::AccessibleTextRole).toString();
        const QString time = row.data(ChatMessageModel::TimeTextRole).toString();
        QVERIFY2(spoken.endsWith(time + spokenEnd), qPrintable(spoken));
    }

    // Local hours and minutes only, also for a message of an earlier day.
    void timeIsLocalHoursAndMinutes_data() {
        // A zone away from UTC, so that showing the stored time unconverted shows.
        m_rome.emplace("Europe/Rome");
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QString>("shown");
        const QDate yesterday = QDate::currentDate().addDays(-1);
        QTest::newRow("yesterday 18:05, stored in UTC")
            << QDateTime(yesterday, QTime(18, 5), Qt::LocalTime).toUTC() << u"18:05"_s;
        QTest::newRow("20 days ago 07:30 local")
            << QDateTime(yesterday.addDays(-19), QTime(7, 30), Qt::LocalTime) << u"07:30"_s;
    }
    void timeIsLocalHoursAndMinutes() {
        QFETCH(QDateTime, createdAt);
        QFETCH(QString, shown);
        ChatMessageModel model(nullptr);
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessages({chatMessage(u"1"_s, u"other"_s, {}, u"Ciao"_s, createdAt)});
        QCOMPARE(model.index(0).data(ChatMessageModel::TimeTextRole).toString(), shown);
        QVERIFY(createdAt.toUTC().time().toString(u"HH:mm"_s) != shown);
    }
    void cleanupTestCase() { m_rome.reset(); }

    // The signed-in profile can become known after the messages: ownership follows it.
    void ownershipFollowsTheSignedInUser() {
        ChatMessageModel model(nullptr);
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessages({chatMessage(u"1"_s, me)});
        QVERIFY(!model.index(0).data(ChatMessageModel::IsOwnRole).toBool());
        model.setOwnUserId(me);
        QVERIFY(model.index(0).data(ChatMessageModel::IsOwnRole).toBool());
    }

    // A delivery that extends the list inserts rows; one that differs in the middle resets.
    void deliveriesBecomeInsertsChangesOrResets() {
        ChatMessageModel model(nullptr);
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOwnUserId(me);
        model.setMessages({chatMessage(u"1"_s, me), chatMessage(u"2"_s, me)});
        int inserted = 0, changed = 0, resets = 0;
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&] { ++inserted; });
        connect(&model, &QAbstractItemModel::dataChanged, this, [&] { ++changed; });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });

        model.setMessages(
            {chatMessage(u"1"_s, me), chatMessage(u"2"_s, me, {u"x"_s}), chatMessage(u"3"_s, me)});
        QCOMPARE(inserted, 1);
        QCOMPARE(changed, 1);
        QCOMPARE(resets, 0);
        QCOMPARE(model.index(1).data(ChatMessageModel::ReadMarkRole).value<ChatMessageModel::ReadMark>(),
                 ChatMessageModel::ReadMark::read);
        model.setMessages({chatMessage(u"1"_s, me), chatMessage(u"9"_s, me)});
        QCOMPARE(resets, 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1).data(ChatMessageModel::MessageIdRole).toString(), u"9"_s);
    }

    void bubblesStandOnTheirSideWithinThreeQuarters() {
        ChatMessageModel model(nullptr);
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOwnUserId(me);
        const QString longText =
            QString(u"parola "_s).repeated(80) + u"unaparolalunghissimasenzaspazi"_s.repeated(8);
        model.setMessages({chatMessage(u"1"_s, me, {}, longText),
                           chatMessage(u"2"_s, u"other"_s, {}, longText),
                           chatMessage(u"3"_s, u"other"_s, {}, u"Ok"_s)});
        ChatBubbleDelegate delegate(nullptr);
        const int width = 400;
        const auto own = delegate.geometry(model.index(0), width);
        const auto other = delegate.geometry(model.index(1), width);
        const auto shortOne = delegate.geometry(model.index(2), width);

        QVERIFY(own.bubble.width() <= width * 3 / 4);
        QVERIFY(other.bubble.width() <= width * 3 / 4);
        QCOMPARE(own.bubble.right(), width - ChatBubbleDelegate::sideMargin - 1);
        QCOMPARE(other.bubble.left(), ChatBubbleDelegate::sideMargin);
        // Wrapped text makes the bubble taller, never wider; a short one is only as wide as it needs.
        QVERIFY(own.text.height() > 5 * QFontMetrics(ChatBubbleDelegate::textFont()).height());
        QVERIFY(shortOne.bubble.width() < width / 3);
        // Other people's bubbles carry the sender line above the text; one's own does not.
        QVERIFY(own.sender.isEmpty());
        QVERIFY(!other.sender.isEmpty() && other.sender.bottom() < other.text.top());
        QVERIFY(other.footer.top() > other.text.bottom());
    }

    // A short message's bubble is as wide as its sender's name, and the name is then drawn whole.
    void senderNameFitsItsBubble_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("school") << u"Direzione Margherite (Scuola)"_s;
        QTest::newRow("educator") << u"Giulia Verdi (Educatrice)"_s;
        QTest::newRow("long parent") << u"Massimiliano Bartolomeo-Castellammare"_s;
        QTest::newRow("narrow letters") << u"Ilaria Lilli (Educatrice)"_s;
    }
    void senderNameFitsItsBubble() {
        QFETCH(QString, name);
        SenderNameCache::instance().insert(u"other"_s, name);
        SenderNameResolver names(nullptr);
        ChatMessageModel model(&names);
        const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setOwnUserId(me);
        model.setMessages({chatMessage(u"1"_s, u"other"_s, {}, u"Ok"_s)});
        QCOMPARE(model.index(0).data(ChatMessageModel::SenderNameRole).toString(), name);
        ChatBubbleDelegate delegate(&names);
        const auto bubble = delegate.geometry(model.index(0), 800);
        SenderNameCache::instance().clear();
        QCOMPARE(QFontMetrics(ChatBubbleDelegate::senderFont())
                     .elidedText(name, Qt::ElideRight, bubble.sender.width()),
                 name);
    }

    // A message is laid out as typed: markup takes the room of its characters, not of bold text alone.
    void markupIsLaidOutAsTyped_data() {
        QTest::addColumn<QString>("text");
        // Each longer than the time under it, so the text decides the bubble's width.
        QTest::newRow("bold") << u"<b>x</b> <b>Pannolini</b> finiti"_s;
        QTest::newRow("heading") << u"<h1>Avviso importante</h1>"_s;
        QTest::newRow("entity") << u"Pane &amp; burro per merenda"_s;
    }
    void markupIsLaidOutAsTyped() {
        QFETCH(QString, text);
        ChatMessageModel model(nullptr);
        model.setOwnUserId(me);
        model.setMessages({chatMessage(u"1"_s, me, {}, text)});
        ChatBubbleDelegate delegate(nullptr);
        const auto bubble = delegate.geometry(model.index(0), 800);
        const QFontMetricsF metrics(ChatBubbleDelegate::textFont());
        const int typedWidth = int(std::ceil(metrics.horizontalAdvance(text)));
        QVERIFY2(std::abs(bubble.text.width() - typedWidth) <= 2,
                 qPrintable(u"%1 vs %2"_s.arg(bubble.text.width()).arg(typedWidth)));
        QVERIFY(bubble.text.height() < 2 * metrics.height()); // one line, not a heading's
    }
};

PIMBROOK_TEST_CLASS(ChatBubbleTest)
#include "test_chat_bubbles.moc"
