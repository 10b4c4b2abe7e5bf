// Diary reads, writes, attachments and uploads against the in-process server.

#include "server_test.h"
#include "services/data/guarded_write.h"
#include "services/data/upload_refusal.h"
#include "services/providers/diary_providers.h"
#include "supabase/storage_client.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Builds a daily_events row in the server's own JSON shape, seeded directly rather than through
// the service; a null child makes the row school-wide, about no child.
QJsonObject eventRow(const QString& id, const QString& school, const QJsonValue& child, const QString& date,
                     const QString& type = u"meal"_s) {
    return {{u"id"_s, id},          {u"school_id"_s, school},   {u"date"_s, date},
            {u"type"_s, type},      {u"title"_s, u"Pappa"_s},   {u"description"_s, u"Tutto"_s},
            {u"child_id"_s, child}, {u"author_id"_s, u"seed"_s}};
}

} // namespace

// Each test opens a fresh client in init and drops it in cleanup, so one test's sign-in never
// carries into the next, while the rows seeded in initTestCase stay for the whole class; rows a
// test inserts itself are deleted before it ends.
class DiaryServiceTest : public ServerTest {
    Q_OBJECT

private:
    // Holds the files handed to the upload calls; tests build their paths from it, and a file
    // never written there stands for one that is gone.
    QTemporaryDir m_files;

    // The name may include a subdirectory, but that directory must already exist or the open fails
    // and the run stops.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(m_files.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
        f.write(bytes);
        return f.fileName();
    }

    // Written by the educator, the only author these tests sign in as for writes.
    DailyEvent event(const QString& id, const std::optional<QString>& child) const {
        DailyEvent e;
        e.id = id;
        // Seconds and milliseconds are set so that the equality check after the round trip also
        // covers the time's finest parts.
        e.date = QDateTime(QDate(2025, 3, 5), QTime(9, 30, 15, 250));
        e.type = EventType::activity;
        e.title = u"Pittura"_s;
        e.description = u"Con le dita"_s;
        // Left empty, the event is about no child.
        e.childId = child;
        e.authorId = m_school->educator.id;
        return e;
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        // e_other sits under the other school and must never appear in this school's reads; the
        // last three school-wide rows sit just outside or just inside the edges of a window
        // computed from 2025-01-10.
        m_server->seed(
            u"daily_events"_s,
            QJsonArray{
                eventRow(u"e_anna_old"_s, m_school->schoolId, m_school->anna, u"2025-01-10T08:00:00"_s),
                eventRow(u"e_anna_new"_s, m_school->schoolId, m_school->anna, u"2025-02-10T08:00:00"_s),
                eventRow(u"e_anna_older"_s, m_school->schoolId, m_school->anna, u"2024-12-31T23:59:00"_s),
                eventRow(u"e_bruno"_s, m_school->schoolId, m_school->bruno, u"2025-01-20T08:00:00"_s),
                eventRow(u"e_school"_s, m_school->schoolId, QJsonValue::Null, u"2025-01-15T08:00:00"_s),
                eventRow(u"e_other"_s, m_school->otherSchoolId, m_school->carlo, u"2025-03-01T08:00:00"_s),
                // Either side of the school-wide window when today is 2025-01-10.
                eventRow(u"e_day_before"_s, m_school->schoolId, QJsonValue::Null, u"2025-01-09T23:59:59"_s),
                eventRow(u"e_year_ahead"_s, m_school->schoolId, QJsonValue::Null, u"2026-01-10T23:30:00"_s),
                eventRow(u"e_past_the_year"_s, m_school->schoolId, QJsonValue::Null,
                         u"2026-01-11T00:00:00"_s)});
    }
    void init() { newClient(); }
    void cleanup() { dropClient(); }

    void childReadsNarrowByChildAndDays_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("expected");
        // Per the row name, the list window starts at the first day of last month, 2025-01-01
        // here, so e_anna_older on 2024-12-31 falls out while both 2025 rows of Anna come back,
        // newest first.
        const DateWindow list = DateWindow::childList(QDate(2025, 2, 15));
        QTest::newRow("the child's list: from the start of last month, newest first")
            << u"child_anna"_s << list.first << list.last << QStringList{u"e_anna_new"_s, u"e_anna_old"_s};
        // The December window must still include e_anna_older at 23:59 on the 31st.
        const DateWindow december = DateWindow::month(QDate(2024, 12, 1));
        QTest::newRow("an older month, its last minute included")
            << u"child_anna"_s << december.first << december.last << QStringList{u"e_anna_older"_s};
        // The read narrows by school as well, so a child seeded only under the other school gives
        // an empty list.
        QTest::newRow("child of another school")
            << u"child_carlo"_s << list.first << list.last << QStringList{};
    }
    void childReadsNarrowByChildAndDays() {
        QFETCH(QString, child);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, expected);
        signInAs(m_school->admin);
        QCOMPARE(idsOf(await(service().getDailyEvents(m_school->schoolId, child, DateWindow{first, last}))),
                 expected);
    }

    void childProviderHoldsFromLastMonthOn() {
        // The provider works out its window from the pinned clock, so on 2025-02-15 it should
        // match the child list window used above.
        Clock::setNow(QDateTime(QDate(2025, 2, 15), QTime(7, 0)));
        signInAs(m_school->admin);
        const std::optional<QString> anna(m_school->anna);
        // The provider loads asynchronously, so the comparison is retried until it matches or
        // times out.
        QTRY_COMPARE(idsOf(value(supabaseDailyEventsProvider(anna))),
                     (QStringList{u"e_anna_new"_s, u"e_anna_old"_s}));
        // On the first of March January falls out of the list.
        Clock::setNow(QDateTime(QDate(2025, 3, 1), QTime(7, 0)));
        // Invalidating makes the provider fetch again; with the clock now on 2025-03-01 the window
        // starts 2025-02-01 and e_anna_old of 2025-01-10 drops out.
        m_container->invalidate(supabaseDailyEventsProvider);
        QTRY_COMPARE(idsOf(value(supabaseDailyEventsProvider(anna))), QStringList{u"e_anna_new"_s});
    }

    void schoolReadsOnlyTheDaysOfTheWindow_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("expected");
        // With today 2025-01-10 the window runs from that day to 2026-01-10: e_day_before (one
        // second before midnight) and e_past_the_year (2026-01-11 00:00) stay out, e_year_ahead at
        // 23:30 on the last day is in.
        const QDate today(2025, 1, 10);
        const DateWindow lists = DateWindow::schoolLists(today);
        QTest::newRow("today and the year ahead, rows about no child included")
            << lists.first << lists.last
            << QStringList{u"e_year_ahead"_s, u"e_anna_new"_s, u"e_bruno"_s, u"e_school"_s, u"e_anna_old"_s};
        // Only e_bruno falls on 2025-01-20; the other January rows are on other days.
        const DateWindow day = DateWindow::day(QDate(2025, 1, 20));
        QTest::newRow("one day") << day.first << day.last << QStringList{u"e_bruno"_s};
        // All four January rows of this school, e_day_before included since the month starts on
        // the 1st, newest first.
        const DateWindow month = DateWindow::month(QDate(2025, 1, 20));
        QTest::newRow("one month") << month.first << month.last
                                   << QStringList{u"e_bruno"_s, u"e_school"_s, u"e_anna_old"_s,
                                                  u"e_day_before"_s};
    }
    void schoolReadsOnlyTheDaysOfTheWindow() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, expected);
        // An administrator is signed in so that every row of the school, with or without a child,
        // is readable.
        signInAs(m_school->admin);
        QCOMPARE(idsOf(await(service().getDailyEvents(m_school->schoolId, DateWindow{first, last}))),
                 expected);
    }

    void schoolWideProviderHoldsTodayAndTheYearAhead() {
        Clock::setNow(QDateTime(QDate(2025, 1, 10), QTime(7, 0)));
        // Before any sign-in the provider yields an empty list.
        QVERIFY(value(supabaseDailyEventsProvider(std::nullopt)).isEmpty()); // signed out
        signInAs(m_school->admin);
        QTRY_COMPARE(
            idsOf(value(supabaseDailyEventsProvider(std::nullopt))),
            (QStringList{u"e_year_ahead"_s, u"e_anna_new"_s, u"e_bruno"_s, u"e_school"_s, u"e_anna_old"_s}));
        // The next day's refresh moves the window: the rows of 2025-01-10 are left behind.
        Clock::setNow(QDateTime(QDate(2025, 1, 11), QTime(7, 0)));
        // Moving to 2025-01-11 shifts both ends: e_anna_old of the 10th leaves and e_past_the_year
        // on 2026-01-11 enters.
        m_container->invalidate(supabaseDailyEventsProvider);
        QTRY_COMPARE(idsOf(value(supabaseDailyEventsProvider(std::nullopt))),
                     (QStringList{u"e_past_the_year"_s, u"e_year_ahead"_s, u"e_anna_new"_s, u"e_bruno"_s,
                                  u"e_school"_s}));
    }

    void providerFollowsTheProfile() {
        Clock::setNow(QDateTime(QDate(2025, 1, 10), QTime(7, 0)));
        QVERIFY(value(supabaseDailyEventsProvider(std::nullopt)).isEmpty()); // signed out
        // The same school-wide provider is used, yet for this parent it yields only Anna's rows:
        // e_school, about no child, does not come back either.
        signInAs(m_school->parent);
        // The backend's access rules narrow a parent's school-wide read to their child.
        QTRY_COMPARE(idsOf(value(supabaseDailyEventsProvider(std::nullopt))),
                     (QStringList{u"e_anna_new"_s, u"e_anna_old"_s}));
    }

    void insertedEventReadsBackEqual() {
        signInAs(m_school->educator);
        DailyEvent written = event(u"e_roundtrip"_s, m_school->anna);
        // Every optional field is filled, the older single image fields included, so the equality
        // check covers the whole mapping both ways.
        written.rating = 4;
        written.imageUrl = u"http://example.invalid/old.jpg"_s;
        written.mediaType = u"photo"_s;
        written.mediaAssets = {MediaAsset{u"http://example.invalid/a.jpg"_s, MediaAsset::photo,
                                          QDateTime(QDate(2025, 3, 5), QTime(9, 31))},
                               MediaAsset{u"http://example.invalid/b.mp4"_s, MediaAsset::video,
                                          QDateTime(QDate(2025, 3, 5), QTime(9, 32, 5, 7))}};
        // The school id is passed apart from the event; the stored row's school_id is checked
        // below to come from it.
        await(service().insertDailyEvent(m_school->schoolId, written));

        const auto read = await(service().getDailyEvents(m_school->schoolId, m_school->anna,
                                                         DateWindow::month(QDate(2025, 3, 5))));
        // The month read may return other rows, so the inserted one is looked up by id.
        const auto found =
            std::find_if(read.cbegin(), read.cend(), [](const auto& e) { return e.id == u"e_roundtrip"_s; });
        QVERIFY(found != read.cend());
        QCOMPARE(*found, written);
        QCOMPARE(m_server->rows(u"daily_events"_s, u"id=eq.e_roundtrip"_s)
                     .first()
                     .toObject()
                     .value(u"school_id"_s),
                 QJsonValue(m_school->schoolId));

        // Deleting at the end leaves the seeded set as it was for the other tests, and the empty
        // query proves the row is really gone.
        await(service().deleteDailyEvent(u"e_roundtrip"_s));
        QVERIFY(m_server->rows(u"daily_events"_s, u"id=eq.e_roundtrip"_s).isEmpty());
    }

    void appendKeepsExistingAttachments_data() {
        QTest::addColumn<bool>("startsWithOne");
        QTest::newRow("no list yet: exactly the new ones") << false;
        QTest::newRow("after the existing one") << true;
    }
    // Appending must keep any stored attachments ahead of the new ones, and treat a null list as
    // empty rather than failing.
    void appendKeepsExistingAttachments() {
        QFETCH(bool, startsWithOne);
        signInAs(m_school->educator);
        const MediaAsset existing{u"http://x.invalid/0.jpg"_s, MediaAsset::photo,
                                  QDateTime(QDate(2025, 1, 1), QTime(8, 0))};
        DailyEvent e = event(u"e_append"_s, m_school->anna);
        if (startsWithOne) e.mediaAssets = {existing};
        await(service().insertDailyEvent(m_school->schoolId, e));
        // The stored row is put back with media_assets null to stand for a row written before
        // attachment lists existed.
        if (!startsWithOne) { // a row from before attachment lists: media_assets null
            QJsonObject row = m_server->rows(u"daily_events"_s, u"id=eq.e_append"_s).first().toObject();
            row.insert(u"media_assets"_s, QJsonValue::Null);
            m_server->seed(u"daily_events"_s, QJsonArray{row});
        }
        const QList<MediaAsset> added{
            {u"http://x.invalid/1.jpg"_s, MediaAsset::photo, QDateTime(QDate(2025, 3, 5), QTime(10, 0))},
            {u"http://x.invalid/2.mov"_s, MediaAsset::video, QDateTime(QDate(2025, 3, 5), QTime(10, 1))}};
        // The two new assets go in a single call; their order must be kept.
        await(service().appendMediaToDailyEvent(u"e_append"_s, added));

        const auto read = await(service().getDailyEvents(m_school->schoolId, m_school->anna,
                                                         DateWindow::month(QDate(2025, 3, 5))));
        const auto found =
            std::find_if(read.cbegin(), read.cend(), [](const auto& x) { return x.id == u"e_append"_s; });
        QVERIFY(found != read.cend());
        QCOMPARE(found->mediaAssets, startsWithOne ? QList<MediaAsset>{existing} + added : added);
        // Removing the row lets the next data row insert e_append again under the same id.
        await(service().deleteDailyEvent(u"e_append"_s));
    }

    void appendToAMissingEventWritesNothing() {
        signInAs(m_school->admin);
        // Appending to an id that matches no row raises StaleWriteError, even with nothing to
        // append, and creates no row.
        QVERIFY_THROWS_EXCEPTION(StaleWriteError,
                                 await(service().appendMediaToDailyEvent(u"e_missing"_s, {})));
        QVERIFY(m_server->rows(u"daily_events"_s, u"id=eq.e_missing"_s).isEmpty());
    }

    void photoIsStoredAsJpegAtItsPath() {
        signInAs(m_school->educator);
        // The pinned milliseconds appear verbatim in the stored path, between the event id and the
        // random part.
        Clock::setNow(QDateTime::fromMSecsSinceEpoch(1741170000123));
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(QColor(0, 120, 255, 128));
        // A half-transparent PNG with an uppercase extension: the upload must still store it as a
        // JPEG named .jpg.
        const QString file = m_files.filePath(u"Foto.PNG"_s);
        QVERIFY(image.save(file, "png"));

        const std::optional<QString> address =
            await(service().uploadDailyEventImage(file, u"ev1"_s, m_school->schoolId));

        QVERIFY(address);
        const QString stem = u"activities/"_s + m_school->schoolId + u"/ev1_1741170000123_"_s;
        // The public address of the path stem gives the expected prefix; what follows it must be
        // 32 lowercase hex digits and .jpg.
        const QString base = m_client->storage().getPublicUrl(u"daily_events_media"_s, stem).toString();
        QVERIFY2(address->startsWith(base), qPrintable(*address));
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{32}\\.jpg$"_s).match(address->mid(base.size())).hasMatch(),
                 qPrintable(*address));
        const auto served = fetchPublic(*address);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.header("content-type"), QByteArray("image/jpeg"));
        // The stored object is served with a JPEG content type and an hour of caching.
        QCOMPARE(served.header("cache-control"), QByteArray("max-age=3600"));
        QBuffer buffer;
        buffer.setData(served.body);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // Decoding the served bytes proves they really are JPEG and the image keeps its 30 by 20
        // size.
        QCOMPARE(reader.read().size(), QSize(30, 20));
    }

    void videoIsStoredUnchangedWithItsExtension() {
        signInAs(m_school->admin);
        Clock::setNow(QDateTime::fromMSecsSinceEpoch(1741170000456));
        // Bytes that are no real video, with a zero byte near the end, so the served body can be
        // compared exactly and any conversion or cut would show.
        const QByteArray bytes = QByteArray(70000, 'v') + QByteArray("\x00\x01\x02", 3);
        // Dots in both the directory and the file name check that only the last dot picks the
        // extension, which ends up in lower case as .mp4.
        QDir(m_files.path()).mkpath(u"gita.2025"_s);
        const QString file = writeFile(u"gita.2025/clip.finale.MP4"_s, bytes);

        const std::optional<QString> address =
            await(service().uploadDailyEventVideo(file, u"ev2"_s, m_school->schoolId));

        QVERIFY(address);
        // The upload's time, then a random part: nobody finds the video by trying times.
        QVERIFY2(QRegularExpression(u"/daily_events_media/activities/"_s + m_school->schoolId +
                                    u"/ev2_1741170000456_[0-9a-f]{32}\\.mp4$"_s)
                     .match(*address)
                     .hasMatch(),
                 qPrintable(*address));
        const auto served = fetchPublic(*address);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, bytes);
    }

    // A file that is the cause is named with its reason; a refusal of the caller is the backend's error.
    void failedUploadsThrow_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("fileName");
        // A refusal by the backend surfaces as a StorageError; a problem with the file itself
        // surfaces as an UploadRefusal with a reason.
        QTest::addColumn<int>("reason"); // -1: the backend's own error
        QTest::newRow("photo by a parent (not allowed)") << false << u"parent"_s << u"p.png"_s << -1;
        QTest::newRow("photo that is no image")
            << false << u"admin"_s << u"fake.png"_s << int(UploadRefusal::Reason::notAnImage);
        QTest::newRow("video by a parent (not allowed)") << true << u"parent"_s << u"v.mp4"_s << -1;
        QTest::newRow("video whose file is gone")
            << true << u"admin"_s << u"gone.mp4"_s << int(UploadRefusal::Reason::unreadable);
    }
    void failedUploadsThrow() {
        QFETCH(bool, video);
        QFETCH(QString, who);
        QFETCH(QString, fileName);
        QFETCH(int, reason);
        signInAs(who == u"parent"_s ? m_school->parent : m_school->admin);
        QString file = m_files.filePath(fileName);
        // The parent's picture is a valid image so that only the permission can refuse it; the
        // other names get plain text, except gone.mp4, which is never written.
        if (fileName == u"p.png"_s) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(file, "png"));
        } else if (fileName != u"gone.mp4"_s) {
            file = writeFile(fileName, "not a picture");
        }
        // Any of the three outcomes ends the row: no exception fails it, an UploadRefusal must
        // carry the expected reason and the bare file name, and a StorageError is only accepted
        // when the row expects the backend's own error.
        try {
            if (video)
                await(service().uploadDailyEventVideo(file, u"ev3"_s, m_school->schoolId));
            else
                await(service().uploadDailyEventImage(file, u"ev3"_s, m_school->schoolId));
            QFAIL("the upload was taken");
        } catch (const UploadRefusal& refusal) {
            QCOMPARE(int(refusal.reason()), reason);
            QCOMPARE(refusal.fileName(), fileName);
        } catch (const supabase::StorageError& error) {
            QCOMPARE(reason, -1);
            QCOMPARE(error.code(), u"AccessDenied"_s);
        }
        // Whichever way the upload failed, nothing for ev3 may be left in the bucket.
        QVERIFY(m_server->storedPaths(u"daily_events_media"_s).filter(u"ev3_"_s).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(DiaryServiceTest)
#include "test_diary_service.moc"
