/*
 * Checks the diary models: daily events with their type table and media attachments, educator
 * attendance records, and locker notes. Most event tests start from baseEvent, a complete event
 * row, and then add, replace or remove one column so that each case isolates one rule. The event
 * type test walks allEventTypes and requires each enumerator's index, stored name, display label
 * and colour to match the lists here position by position, so a new type has to be added to all of
 * them in the same order. A read must either give the expected fields and write back the same row,
 * or fail naming the offending column through failsOnColumn.
 */
#include "model_test_support.h"
#include "models/attendance_record.h"
#include "models/daily_event.h"
#include "models/locker_note.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

namespace {
// A valid event with every required column. Tests copy it and change one column at a time.
const QByteArray baseEvent = R"({"id":"ev_1","date":"2025-03-05T12:15:00","type":"meal","title":"Pappa",
    "description":"Tutto","author_id":"edu_1"})";
}

class DiaryRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    void eventTypes() {
        const QStringList names{u"presence"_s, u"absence"_s,  u"earlyExit"_s, u"lateEntry"_s, u"sleep"_s,
                                u"meal"_s,     u"bathroom"_s, u"activity"_s,  u"payment"_s,   u"adminNote"_s};
        const QStringList labels{u"Presenza"_s,
                                 u"Assenza Programmata"_s,
                                 u"Uscita Anticipata"_s,
                                 u"Entrata in Ritardo"_s,
                                 u"Nanna"_s,
                                 u"Pappa"_s,
                                 u"Bagno"_s,
                                 u"Attività"_s,
                                 u"Pagamento"_s,
                                 u"Nota Responsabile"_s};
        const QList<QRgb> colors{0xFF4CAF50, 0xFFFF5252, 0xFFFFAB40, 0xFFFFC107, 0xFF3F51B5,
                                 0xFFFF9800, 0xFF03A9F4, 0xFF9C27B0, 0xFF009688, 0xFF616161};
        // The loop also requires each enum value to equal its index, so allEventTypes must list
        // the types in declaration order.
        for (std::size_t i = 0; i < allEventTypes.size(); ++i) {
            const EventType type = allEventTypes[i];
            QCOMPARE(int(type), int(i));
            QCOMPARE(storedName(type), names.at(int(i)));
            // Stored names are camelCase and differ from the Italian labels, and eventTypeFromName
            // must invert storedName for every type.
            QCOMPARE(eventTypeFromName(names.at(int(i))), type);
            QCOMPARE(EventTypeExtension::displayName(type), labels.at(int(i)));
            // rgba() is compared, so the colours must also carry the full alpha byte.
            QCOMPARE(EventTypeExtension::color(type).rgba(), colors.at(int(i)));
        }
    }

    // Each row names the column to change and its new value, where Undefined means remove the
    // column. Types match only by their exact stored name, so a label or a different letter case
    // fails.
    void unreadableEvents_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        const QJsonValue missing(QJsonValue::Undefined);
        QTest::newRow("label instead of name") << u"type"_s << QJsonValue(u"Nanna"_s);
        QTest::newRow("name in another case") << u"type"_s << QJsonValue(u"Meal"_s);
        QTest::newRow("type missing") << u"type"_s << missing;
        QTest::newRow("id missing") << u"id"_s << missing;
        QTest::newRow("date not a date") << u"date"_s << QJsonValue(u"oggi"_s);
        QTest::newRow("title a number") << u"title"_s << QJsonValue(1);
        // description is required text, so null fails even though an empty description is accepted
        // elsewhere.
        QTest::newRow("description null") << u"description"_s << QJsonValue(QJsonValue::Null);
        QTest::newRow("author missing") << u"author_id"_s << missing;
        // rating must be a whole number, so 2.5 fails.
        QTest::newRow("rating a fraction") << u"rating"_s << QJsonValue(2.5);
        QTest::newRow("assets not a list") << u"media_assets"_s << QJsonValue(u"x"_s);
        QTest::newRow("asset without created_at")
            << u"created_at"_s
            << QJsonValue(QJsonArray{QJsonObject{{u"url"_s, u"u"_s}, {u"media_type"_s, u"photo"_s}}});
    }
    void unreadableEvents() {
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QJsonObject event = row(baseEvent);
        // An error inside an asset names the asset's own column, created_at, so for that row the
        // value goes under media_assets instead.
        const QString key = column == u"created_at" ? u"media_assets"_s : column;
        if (value.isUndefined())
            event.remove(key);
        else
            event.insert(key, value);
        QVERIFY(failsOnColumn([&] { DailyEvent::fromJson(event); }, column));
    }

    // camelCase keys are accepted in place of the snake_case ones. A lone imageUrl becomes a
    // single asset dated with the event, at 09:00 here.
    void camelCaseKeys() {
        const DailyEvent event = DailyEvent::fromJson(row(R"({"id":"e","date":"2025-03-05T09:00:00",
            "type":"activity","title":"t","description":"d","authorId":"a1","childId":"c1",
            "imageUrl":"public/1.jpg","mediaType":"video"})"));
        QCOMPARE(event.authorId, u"a1"_s);
        QCOMPARE(event.childId, u"c1"_s);
        QCOMPARE(event.imageUrl, u"public/1.jpg"_s);
        QCOMPARE(event.mediaType, u"video"_s);
        QCOMPARE(event.mediaAssets,
                 (QList<MediaAsset>{{u"public/1.jpg"_s, u"video"_s, local(2025, 3, 5, 9)}}));
    }

    void attachments_data() {
        QTest::addColumn<QByteArray>("extra"); // columns added to the base row
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("types");

        QTest::newRow("neither") << QByteArray("{}") << QStringList() << QStringList();
        // A legacy image_url with a null media_type becomes one photo asset.
        QTest::newRow("legacy image, type null")
            << QByteArray(R"({"media_assets":null,"image_url":"i.jpg","media_type":null})")
            << QStringList{u"i.jpg"_s} << QStringList{u"photo"_s};
        QTest::newRow("legacy video") << QByteArray(R"({"image_url":"v.mp4","media_type":"video"})")
                                      << QStringList{u"v.mp4"_s} << QStringList{u"video"_s};
        // A non-empty media_assets list is used as given, and image_url is not added to it.
        QTest::newRow("list wins over image")
            << QByteArray(R"({"image_url":"i.jpg","media_assets":[{"url":"a.jpg","media_type":"photo",
               "created_at":"2025-03-05T12:20:00"},{"url":"b.mp4","media_type":"video",
               "created_at":"2025-03-05T12:21:00"}]})")
            << QStringList{u"a.jpg"_s, u"b.mp4"_s} << QStringList{u"photo"_s, u"video"_s};
        // An empty list still counts as given, so image_url does not become an asset.
        QTest::newRow("empty list ignores image")
            << QByteArray(R"({"image_url":"i.jpg","media_assets":[]})") << QStringList() << QStringList();
    }
    void attachments() {
        QFETCH(QByteArray, extra);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, types);
        QJsonObject event = row(baseEvent);
        const QJsonObject added = row(extra);
        // insert overwrites any base column that has the same key.
        for (auto it = added.begin(); it != added.end(); ++it)
            event.insert(it.key(), it.value());
        const DailyEvent read = DailyEvent::fromJson(event);
        QStringList readUrls;
        QStringList readTypes;
        for (const MediaAsset& asset : read.mediaAssets) {
            readUrls << asset.url;
            readTypes << asset.mediaType;
        }
        QCOMPARE(readUrls, urls);
        QCOMPARE(readTypes, types);
        // image_url stays on the event whether or not it became an asset.
        if (added.contains(u"image_url"_s)) QCOMPARE(read.imageUrl, added.value(u"image_url"_s).toString());
        // A legacy attachment is dated with its event.
        if (!added.contains(u"media_assets"_s) && !urls.isEmpty())
            QCOMPARE(read.mediaAssets.first().createdAt, read.date);
    }

    // The stored row already uses the written forms (.000 milliseconds and explicit nulls), so
    // toJson must reproduce it key for key.
    void eventRowRoundTrip() {
        const QJsonObject stored = row(R"({"id":"ev_1741181400000_c1","date":"2025-03-05T14:30:00.000",
            "type":"earlyExit","title":"Uscita","description":"Alle 14:30","child_id":"c1","author_id":"p1",
            "rating":null,"image_url":null,"media_type":null,"media_assets":[{"url":"public/a.jpg",
            "media_type":"photo","created_at":"2025-03-05T14:31:00.000"}]})");
        const DailyEvent event = DailyEvent::fromJson(stored);
        QCOMPARE(event.type, EventType::earlyExit);
        QCOMPARE(event.toJson(), stored);
        // toInsertJson must equal toJson with school_id added.
        QJsonObject inserted = stored;
        inserted.insert(u"school_id"_s, u"s1"_s);
        QCOMPARE(event.toInsertJson(u"s1"_s), inserted);

        // Here child_id is null, rating is set, and the legacy image columns sit beside an empty
        // asset list. All of these must survive the round trip unchanged.
        const QJsonObject bathroom = row(R"({"id":"e2","date":"2025-03-05T10:00:00.000","type":"bathroom",
            "title":"Bagno","description":"","child_id":null,"author_id":"edu","rating":2,"image_url":"i.jpg",
            "media_type":"photo","media_assets":[]})");
        QCOMPARE(DailyEvent::fromJson(bathroom).toJson(), bathroom);
    }

    // An empty failingColumn marks the one row expected to read. Every other row names the column
    // that must fail.
    void attendanceRecords_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failingColumn");
        QTest::newRow("entry") << QByteArray(R"({"id":"a","educator_id":"e","timestamp":"2025-03-05T08:00:00",
                                   "type":"entry"})")
                               << QString();
        // type accepts only the lower-case stored word, so the displayed Italian word and the
        // upper-case form both fail.
        QTest::newRow("displayed word") << QByteArray(R"({"id":"a","educator_id":"e",
                                            "timestamp":"2025-03-05T08:00:00","type":"Entrata"})")
                                        << u"type"_s;
        QTest::newRow("upper case") << QByteArray(
                                           R"({"id":"a","educator_id":"e","timestamp":"2025-03-05T08:00:00",
                                        "type":"EXIT"})")
                                    << u"type"_s;
        QTest::newRow("no educator") << QByteArray(
                                            R"({"id":"a","timestamp":"2025-03-05T08:00:00","type":"exit"})")
                                     << u"educator_id"_s;
        QTest::newRow("bad timestamp") << QByteArray(R"({"id":"a","educator_id":"e","timestamp":"8:00",
                                           "type":"exit"})")
                                       << u"timestamp"_s;
    }
    void attendanceRecords() {
        QFETCH(QByteArray, json);
        QFETCH(QString, failingColumn);
        if (!failingColumn.isEmpty()) {
            QVERIFY(failsOnColumn([&] { AttendanceRecord::fromJson(row(json)); }, failingColumn));
            return;
        }
        const AttendanceRecord record = AttendanceRecord::fromJson(row(json));
        // The record reads snake_case educator_id, but toJson writes educatorId and adds
        // milliseconds to the timestamp.
        QCOMPARE(record.toJson(), row(R"({"id":"a","educatorId":"e","timestamp":"2025-03-05T08:00:00.000",
                                          "type":"entry"})"));
    }

    void lockerNotes() {
        const QJsonObject stored = row(R"({"id":"ln_1","school_id":"s1","child_id":"c1","educator_id":"e1",
            "note":"Cambio completo","date_added":"2025-03-05T09:10:00.000","is_resolved":false,
            "is_brought_by_parent":true})");
        const LockerNote note = LockerNote::fromJson(stored);
        // The insert row uses snake_case with school_id, while toJson writes camelCase keys
        // without school_id.
        QCOMPARE(note.toInsertJson(u"s1"_s), stored);
        QCOMPARE(note.toJson(), row(R"({"id":"ln_1","childId":"c1","educatorId":"e1","note":"Cambio completo",
            "dateAdded":"2025-03-05T09:10:00.000","isResolved":false,"isBroughtByParent":true})"));

        // A date-only date_added is accepted, and both an absent flag and a null flag read as
        // false.
        const LockerNote bare =
            LockerNote::fromJson(row(R"({"id":"n","child_id":"c","educator_id":"e","note":"x",
            "date_added":"2025-03-05","is_resolved":null})"));
        QVERIFY(!bare.isResolved && !bare.isBroughtByParent);
        // note is required; a row without it fails on note.
        QVERIFY(failsOnColumn(
            [] {
                LockerNote::fromJson(row(R"({"id":"n","child_id":"c","educator_id":"e",
            "date_added":"2025-03-05"})"));
            },
            u"note"_s));
    }
};

PIMBROOK_TEST_CLASS(DiaryRecordsTest)
#include "test_diary_records.moc"
