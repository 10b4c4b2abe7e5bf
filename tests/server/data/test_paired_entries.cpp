// Diary entries that pair with another one, written in one step: a nap's end closes its start only while
// the start is there, and a wake-up or an entry/exit is added only while the newest entry of its kind is
// the one the caller saw. Two callers recording the same moment store it once.

#include "school_world.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

namespace {

// An entry about `child` by `author` at `at` (a local time of 2025-03-04).
QJsonObject entry(const QString& id, const QString& child, const QString& type, const QString& at,
                  const QString& author = u"e1"_s) {
    return {{u"id"_s, id},
            {u"school_id"_s, u"S1"_s},
            {u"child_id"_s, child},
            {u"title"_s, u"Ninna"_s},
            {u"description"_s, id},
            {u"author_id"_s, author},
            {u"date"_s, u"2025-03-04T"_s + at},
            {u"type"_s, type}};
}

} // namespace

class PairedEntriesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

    Reply close(const QString& caller, const QString& startId, const QJsonObject& event) {
        const QJsonObject args{{u"p_start_id"_s, startId}, {u"p_event"_s, event}};
        return f->request(user(caller), "POST", u"rpc/close_daily_event"_s, {}, DataFixture::toJson(args));
    }
    Reply addAfter(const QString& caller, const QJsonValue& after, const QJsonObject& event) {
        const QJsonObject args{{u"p_after"_s, after}, {u"p_event"_s, event}};
        return f->request(user(caller), "POST", u"rpc/add_daily_event_after"_s, {},
                          DataFixture::toJson(args));
    }
    QStringList entriesOf(const QString& child, const QString& type) {
        QStringList ids;
        for (const auto& row : f->rows(u"daily_events"_s, "child_id=eq." + child.toUtf8() + "&type=eq." +
                                                              type.toUtf8() + "&order=date.asc,id.asc"))
            ids.append(row.toObject().value(u"id"_s).toString());
        return ids;
    }
    // The nap end closing "start", or an entry following `after` (a wake-up, an entry/exit).
    Reply send(const QString& caller, const QJsonValue& after, const QJsonObject& event) {
        return after == QJsonValue(u"closes start"_s) ? close(caller, u"start"_s, event)
                                                      : addAfter(caller, after, event);
    }
    static void changedMeanwhile(const Reply& r) {
        QCOMPARE(r.status, 409);
        QCOMPARE(r.code(), u"P0001"_s);
        QVERIFY2(r.message().startsWith(u"changed meanwhile:"_s), r.body.constData());
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<DataFixture>();
        seedSchoolWorld(*f);
        f->seed(u"daily_events"_s, {entry(u"start"_s, u"c1"_s, u"sleep"_s, u"13:00:00"_s)});
    }
    void cleanup() { f.reset(); }

    // Two PCs close the same nap within a second: one end is stored, the start is gone, the second is
    // told and writes nothing.
    void oneNapClosedTwiceIsOneNap() {
        const Reply first = close(u"e1"_s, u"start"_s, entry(u"endA"_s, u"c1"_s, u"sleep"_s, u"14:00:00"_s));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.rows().first().toObject().value(u"id"_s).toString(), u"endA"_s);
        changedMeanwhile(
            close(u"a1"_s, u"start"_s, entry(u"endB"_s, u"c1"_s, u"sleep"_s, u"14:05:00"_s, u"a1"_s)));
        QCOMPARE(entriesOf(u"c1"_s, u"sleep"_s), QStringList{u"endA"_s});
    }

    // A close the rules or the pairing refuse changes nothing: the start stays open, no end is stored.
    void refusedCloseKeepsTheStart_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("another child's entry")
            << u"e1"_s << entry(u"end"_s, u"c2"_s, u"sleep"_s, u"14:00:00"_s) << 400 << u"P0001"_s;
        QTest::newRow("another type")
            << u"e1"_s << entry(u"end"_s, u"c1"_s, u"meal"_s, u"14:00:00"_s) << 400 << u"P0001"_s;
        QTest::newRow("written in someone else's name")
            << u"e1"_s << entry(u"end"_s, u"c1"_s, u"sleep"_s, u"14:00:00"_s, u"a1"_s) << 403 << u"42501"_s;
        QTest::newRow("a parent closes nothing")
            << u"p1"_s << entry(u"end"_s, u"c1"_s, u"sleep"_s, u"14:00:00"_s, u"p1"_s) << 403 << u"42501"_s;
        QTest::newRow("an administrator of another school")
            << u"b1"_s << entry(u"end"_s, u"c1"_s, u"sleep"_s, u"14:00:00"_s, u"b1"_s) << 403 << u"42501"_s;
    }
    void refusedCloseKeepsTheStart() {
        QFETCH(QString, caller);
        QFETCH(QJsonObject, event);
        QFETCH(int, status);
        QFETCH(QString, code);
        f->changes.clear();
        const Reply r = close(caller, u"start"_s, event);
        QCOMPARE(r.status, status);
        QCOMPARE(r.code(), code);
        QCOMPARE(entriesOf(u"c1"_s, u"sleep"_s), QStringList{u"start"_s});
        QVERIFY(f->rows(u"daily_events"_s, "id=eq.end").isEmpty());
        QVERIFY(f->changes.isEmpty());
    }

    // A wake-up without a start, twice: the second PC saw no entry after the first one's, and is told.
    // An entry and exit likewise; entries of another day or another child never count.
    void entryFollowingTheNewestIsStoredOnce_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("wake-up") << u"sleep"_s;
        QTest::newRow("entry and exit") << u"presence"_s;
    }
    void entryFollowingTheNewestIsStoredOnce() {
        QFETCH(QString, type);
        QJsonObject yesterday = entry(u"old"_s, u"c2"_s, type, u"10:00:00"_s);
        yesterday.insert(u"date"_s, u"2025-03-03T23:59:59"_s);
        f->seed(u"daily_events"_s, {yesterday, entry(u"other"_s, u"c1"_s, type, u"08:00:00"_s)});
        f->seed(u"profiles"_s, {person(u"e2"_s, u"S1"_s, u"EDUCATOR"_s)});
        f->seed(u"educator_classes"_s, {QJsonObject{{u"educator_id"_s, u"e2"_s}, {u"class_id"_s, u"k2"_s}}});

        QCOMPARE(
            addAfter(u"a1"_s, QJsonValue::Null, entry(u"a"_s, u"c2"_s, type, u"11:00:00"_s, u"a1"_s)).status,
            200);
        changedMeanwhile(
            addAfter(u"e2"_s, QJsonValue::Null, entry(u"b"_s, u"c2"_s, type, u"11:05:00"_s, u"e2"_s)));
        // Having seen the first one, the next is the child's next.
        QCOMPARE(addAfter(u"e2"_s, u"a"_s, entry(u"c"_s, u"c2"_s, type, u"15:00:00"_s, u"e2"_s)).status, 200);
        changedMeanwhile(addAfter(u"a1"_s, u"a"_s, entry(u"d"_s, u"c2"_s, type, u"15:01:00"_s, u"a1"_s)));
        // The entry seen is gone: nothing to follow.
        f->del(service(), u"daily_events"_s, "id=eq.c");
        changedMeanwhile(addAfter(u"a1"_s, u"c"_s, entry(u"e"_s, u"c2"_s, type, u"16:00:00"_s, u"a1"_s)));
        QCOMPARE(entriesOf(u"c2"_s, type), (QStringList{u"old"_s, u"a"_s}));

        // Still judged as an insert: an educator of another class adds nothing, even first.
        const Reply refused = addAfter(u"e1"_s, u"a"_s, entry(u"f"_s, u"c2"_s, type, u"17:00:00"_s));
        QCOMPARE(refused.status, 403);
        QCOMPARE(entriesOf(u"c2"_s, type), (QStringList{u"old"_s, u"a"_s}));
    }

    // An answer lost on the way back (the app gave up waiting) and the same entry sent again: the entry
    // stored by the first call is the second's too, answered as done, with nothing written again. A date
    // written another way is the same moment.
    void entrySentAgainAfterItLandedIsDone_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonValue>("after");
        QTest::newRow("nap end") << u"sleep"_s << QJsonValue(u"closes start"_s);
        QTest::newRow("wake-up after the newest") << u"sleep"_s << QJsonValue(u"start"_s);
        QTest::newRow("first entry of the day") << u"presence"_s << QJsonValue();
    }
    void entrySentAgainAfterItLandedIsDone() {
        QFETCH(QString, type);
        QFETCH(QJsonValue, after);
        const QJsonObject event = entry(u"end"_s, u"c1"_s, type, u"14:00:00"_s);
        QCOMPARE(send(u"e1"_s, after, event).status, 200);
        const QStringList stored = entriesOf(u"c1"_s, type);
        f->changes.clear();

        QJsonObject otherSpelling = event;
        otherSpelling.insert(u"date"_s, u"2025-03-04 14:00:00.000"_s);
        for (const QJsonObject& again : {event, otherSpelling}) {
            const Reply r = send(u"e1"_s, after, again);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.rows().size(), 1);
            QCOMPARE(r.rows().first().toObject().value(u"id"_s).toString(), u"end"_s);
            QCOMPARE(r.rows().first().toObject().value(u"date"_s).toString(), u"2025-03-04T14:00:00"_s);
        }
        QCOMPARE(entriesOf(u"c1"_s, type), stored);
        QVERIFY(f->changes.isEmpty());
    }

    // Only the same entry counts as stored already: other values under its id, or another person
    // sending it, are refused as any entry recorded meanwhile is, and the stored one stays as it is.
    void entrySentAgainOtherwiseIsRefused_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonValue>("after");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        for (const auto& [name, type, after] :
             {std::tuple{"nap end", u"sleep"_s, QJsonValue(u"closes start"_s)},
              std::tuple{"first entry", u"presence"_s, QJsonValue()}}) {
            QTest::addRow("%s, another description", name)
                << type << after << u"e1"_s << u"description"_s << QJsonValue(u"Sveglio alle 14:05"_s);
            QTest::addRow("%s, another moment", name)
                << type << after << u"e1"_s << u"date"_s << QJsonValue(u"2025-03-04T14:05:00"_s);
            QTest::addRow("%s, a rating added", name)
                << type << after << u"e1"_s << u"rating"_s << QJsonValue(3);
            QTest::addRow("%s, sent by another person", name)
                << type << after << u"a1"_s << u"id"_s << QJsonValue(u"end"_s);
        }
    }
    void entrySentAgainOtherwiseIsRefused() {
        QFETCH(QString, type);
        QFETCH(QJsonValue, after);
        QFETCH(QString, caller);
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        const QJsonObject event = entry(u"end"_s, u"c1"_s, type, u"14:00:00"_s);
        QCOMPARE(send(u"e1"_s, after, event).status, 200);
        const QJsonArray stored = f->rows(u"daily_events"_s, "id=eq.end");
        f->changes.clear();

        QJsonObject changed = event;
        changed.insert(column, value);
        changedMeanwhile(send(caller, after, changed));
        QCOMPARE(f->rows(u"daily_events"_s, "id=eq.end"), stored);
        QVERIFY(f->changes.isEmpty());
    }

    void badArguments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("event not an object")
            << u"close_daily_event"_s << R"({"p_start_id":"start","p_event":"x"})"_ba << 400;
        QTest::newRow("start id a number")
            << u"close_daily_event"_s << R"({"p_start_id":5,"p_event":{}})"_ba << 400;
        QTest::newRow("after a number")
            << u"add_daily_event_after"_s << R"({"p_after":5,"p_event":{}})"_ba << 400;
        QTest::newRow("after left out") << u"add_daily_event_after"_s << R"({"p_event":{}})"_ba << 404;
        QTest::newRow("entry about no child")
            << u"add_daily_event_after"_s
            << R"({"p_after":null,"p_event":{"id":"n","school_id":"S1","title":"t","description":"d",)"
               R"("author_id":"e1","date":"2025-03-04T10:00:00","type":"sleep"}})"_ba
            << 400;
    }
    void badArguments() {
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Reply r = f->request(user(u"e1"_s), "POST", u"rpc/"_s + name, {}, body);
        QCOMPARE(r.status, status);
        QCOMPARE(entriesOf(u"c1"_s, u"sleep"_s), QStringList{u"start"_s});
    }
};

PIMBROOK_TEST_CLASS(PairedEntriesTest)
#include "test_paired_entries.moc"
