// Activities on the child's page against the in-process server: the composer with its photos and video,
// the sheet that adds attachments to an activity (also of a day older than the page's list), the files
// that do not arrive, a refused write, and a save given up on while the server hung, saved again.

#include "educator_fixture.h"
#include "frozen_front.h"
#include "refusing_front.h"
#include "screens/educator/activity_composer_sheet.h"
#include "screens/educator/activity_media_picker.h"
#include "screens/educator/add_attachments_sheet.h"
#include "screens/educator/child_profile_screen.h"
#include "screens/shared/diary/diary_entry_card.h"
#include "server_test.h"
#include "services/providers/diary_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/file_picker.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

namespace {

// One entry of a row's media_assets: its stored address and its media_type, "photo" or "video" in
// these tests.
struct StoredAsset {
    QString url;
    QString type;
};

// Keeps the stored order. A row without media_assets, or with a value that is not an array, gives
// an empty list.
QList<StoredAsset> assetsOf(const QJsonObject& row) {
    QList<StoredAsset> found;
    for (const QJsonValue& asset : row.value(u"media_assets"_s).toArray())
        found.append({asset.toObject().value(u"url"_s).toString(),
                      asset.toObject().value(u"media_type"_s).toString()});
    return found;
}

QStringList typesOf(const QList<StoredAsset>& assets) {
    QStringList types;
    for (const StoredAsset& asset : assets)
        types.append(asset.type);
    return types;
}

// Returned in findChildren order, which the tests take as tile order: index 1 is the second tile.
QList<QToolButton*> removeButtons(QWidget* sheet) {
    return sheet->findChildren<QToolButton*>(u"removeMediaButton"_s);
}

} // namespace

// The slots share the ServerTest server. init removes the fixture child's daily_events rows but
// not the stored media objects, which is why the give-up rows use distinct moments and filter
// objects by entry id.
class ChildActivitiesTest : public testsupport::ServerTest {
    Q_OBJECT

    QTemporaryDir m_files;
    // Paths of the files written once in initTestCase inside m_files, a temporary directory that
    // lives as long as the test object.
    QString m_red, m_green, m_blue, m_clip;

    // A 40×30 PNG of one colour. qFatal stops the whole run, since no slot can pick a file that
    // failed to write.
    QString photo(const QString& name, const QColor& colour) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = m_files.filePath(name);
        if (!image.save(file, "png")) qFatal("cannot write %s", qPrintable(file));
        return file;
    }
    // Only the bytes matter: `bytes` copies of 'v', which the first slot compares with the body
    // the server serves.
    QString video(const QString& name, int bytes) {
        const QString file = m_files.filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
        out.write(QByteArray(bytes, 'v'));
        return file;
    }

    // Opens the fixture child's profile page; the child id is captured by value for the page
    // factory.
    ChildProfileScreen* openAnna(testsupport::ScreenHarness& desk) {
        const QString anna = m_school->anna;
        auto* page = desk.show<ChildProfileScreen>([anna](const ScreenContext& context) -> QWidget* {
            return new ChildProfileScreen(context, anna);
        });
        // qWaitFor returns false on a timeout, so callers get null and check it with QVERIFY.
        if (!QTest::qWaitFor([page] { return page->timeline() && page->activityButton(); })) return nullptr;
        return page;
    }
    template <typename Sheet> Sheet* sheetIn(testsupport::ScreenHarness& desk) {
        // Finds the first sheet of that type anywhere in the window. The wait's result is dropped
        // because a null pointer already reports the timeout.
        Sheet* sheet = nullptr;
        (void)QTest::qWaitFor([&] { return (sheet = desk.window()->findChild<Sheet*>()) != nullptr; });
        return sheet;
    }
    // Anna's page with its composer open over it.
    ActivityComposerSheet* openComposer(testsupport::ScreenHarness& desk) {
        ChildProfileScreen* page = openAnna(desk);
        if (!page) return nullptr;
        QTest::mouseClick(page->activityButton(), Qt::LeftButton);
        return sheetIn<ActivityComposerSheet>(desk);
    }
    void pickPhotos(ActivityMediaPicker* media, const QStringList& files) {
        // Primes the names the next picker returns, so the click opens no dialog.
        FilePicker::setNextFileNames(files);
        QTest::mouseClick(media->photoButton(), Qt::LeftButton);
    }
    void pickVideo(ActivityMediaPicker* media, const QString& file) {
        FilePicker::setNextFileNames({file});
        QTest::mouseClick(media->videoButton(), Qt::LeftButton);
    }
    QJsonArray annasActivities() {
        // Ordered by date ascending, so last() is the newest activity.
        return m_server->rows(u"daily_events"_s,
                              u"child_id=eq.%1&type=eq.activity&order=date.asc"_s.arg(m_school->anna));
    }
    // Anna's one activity, once the page said it was stored and the composer closed; none otherwise.
    QJsonObject savedActivity(testsupport::ScreenHarness& desk) {
        // The lambda lets the QTRY macros return on failure from a helper that returns a value.
        // The success message and the closed composer mean the save finished.
        [&] {
            QTRY_VERIFY(desk.messages().contains(u"Attività registrata con successo!"_s));
            QTRY_VERIFY(!desk.window()->findChild<ActivityComposerSheet*>());
        }();
        const QJsonArray rows = annasActivities();
        // After a failed wait, or with zero or several rows, the empty object tells the caller
        // that no single activity was stored.
        if (QTest::currentTestFailed() || rows.size() != 1) return {};
        return rows.first().toObject();
    }
    // The shown diary card whose title is `title` and whose description is `description`.
    DiaryEntryCard* cardOf(ChildProfileScreen* page, const QString& description) {
        if (!page->timeline()) return nullptr;
        // Hidden cards are skipped. A card matches when the first text of its description label
        // ends with `description`.
        for (DiaryEntryCard* card : page->timeline()->cards())
            if (!card->isHidden() && texts(card, u"entryDescriptionLabel"_s).value(0).endsWith(description))
                return card;
        return nullptr;
    }
    QString mediaButtonOf(ChildProfileScreen* page, const QString& description) {
        DiaryEntryCard* card = cardOf(page, description);
        // Empty when there is no such card or the card has no media button.
        return card && card->mediaButton() ? card->mediaButton()->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        QVERIFY(m_files.isValid());
        m_red = photo(u"rosso.png"_s, Qt::red);
        m_green = photo(u"verde.png"_s, Qt::green);
        m_blue = photo(u"blu.png"_s, Qt::blue);
        // The name has two dots, which lets the first slot check that the stored address still
        // ends in .mp4.
        m_clip = video(u"clip.final.mp4"_s, 2048);
    }
    void init() {
        Clock::reset();
        // Removes every daily_events row of the fixture child with the service key, so each slot
        // counts activities from zero. A status under 300 means the delete succeeded.
        const auto removed =
            m_server->send("DELETE", u"/rest/v1/daily_events?child_id=eq."_s + m_school->anna,
                           m_server->headersFor(m_server->serviceKey()));
        QVERIFY(removed.status < 300);
    }
    // Clears file names a slot primed but left unused, so they cannot reach the next slot's
    // picker.
    void cleanup() { FilePicker::clearNextFileNames(); }

    // "Pittura" with two photos and a video: one entry whose three files share its id and are served at
    // their public addresses; one more photo added from the diary card keeps the first three.
    void activityWithPhotosAndVideoThenOneMore() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openAnna(desk);
        QVERIFY(page);
        QVERIFY(page->activityButton()->isVisibleTo(page));
        QTest::mouseClick(page->activityButton(), Qt::LeftButton);
        auto* composer = sheetIn<ActivityComposerSheet>(desk);
        QVERIFY(composer);
        QCOMPARE(ModalOverlay::of(composer)->accessibleName(), u"Registra Attività"_s);
        // The strip stays hidden until a file is listed.
        QVERIFY(composer->media()->strip()->isHidden());

        pickPhotos(composer->media(), {m_red, m_green});
        pickVideo(composer->media(), m_clip);
        QTRY_COMPARE(composer->media()->items().size(), 3);
        QVERIFY(!composer->media()->strip()->isHidden());
        QCOMPARE(removeButtons(composer).size(), 3);
        // The surrounding spaces and newline are trimmed, so the stored description is "Pittura".
        composer->textEdit()->setPlainText(u"  Pittura \n"_s);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);

        const QJsonObject row = savedActivity(desk);
        QVERIFY2(!row.isEmpty(), "not one activity stored");
        const QString id = row.value(u"id"_s).toString();
        // The entry id is "evt_" followed by digits, and its files are named after it.
        QVERIFY2(QRegularExpression(u"^evt_\\d+$"_s).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(row.value(u"title"_s).toString(), u"Attività"_s);
        QCOMPARE(row.value(u"description"_s).toString(), u"Pittura"_s);
        QCOMPARE(row.value(u"author_id"_s).toString(), m_school->educator.id);
        const QList<StoredAsset> saved = assetsOf(row);
        QCOMPARE(typesOf(saved), (QStringList{u"photo"_s, u"photo"_s, u"video"_s}));
        // Every file of the entry is stored under the activities folder, then the school id, then
        // the entry id and an underscore, so the id ties the objects to their row.
        const QString stem = u"/daily_events_media/activities/"_s + m_school->schoolId + u'/' + id + u'_';
        QSet<QString> addresses;
        for (const StoredAsset& asset : saved) {
            QVERIFY2(asset.url.contains(stem), qPrintable(asset.url));
            QCOMPARE(fetchPublic(asset.url).status, 200);
            addresses.insert(asset.url);
        }
        // Three distinct addresses, so no file overwrote another.
        QCOMPARE(addresses.size(), 3);
        QVERIFY(saved.last().url.endsWith(u".mp4"_s));
        // The served video matches, byte for byte, the 2048 bytes written in initTestCase.
        QCOMPARE(fetchPublic(saved.last().url).body, QByteArray(2048, 'v'));
        QTRY_COMPARE(mediaButtonOf(page, u"Pittura"_s), u"3 Allegati"_s);

        // A tap on the card adds to that entry; its button waits for a file.
        DiaryEntryCard* card = cardOf(page, u"Pittura"_s);
        // The click lands at the centre of the card's surface, which opens the add sheet for that
        // entry.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->surfaceRect().center());
        auto* adding = sheetIn<AddAttachmentsSheet>(desk);
        QVERIFY(adding);
        QCOMPARE(texts(adding, u"sheetSubtitleLabel"_s), QStringList{u"Attività: Pittura"_s});
        // The add button is disabled while no file is listed.
        QVERIFY(!adding->addButton()->isEnabled());
        pickPhotos(adding->media(), {m_blue});
        QTRY_VERIFY(adding->addButton()->isEnabled());
        QTest::mouseClick(adding->addButton(), Qt::LeftButton);

        QTRY_VERIFY(desk.messages().contains(u"Allegati aggiunti con successo!"_s));
        QTRY_COMPARE(mediaButtonOf(page, u"Pittura"_s), u"4 Allegati"_s);
        const QList<StoredAsset> after = assetsOf(annasActivities().first().toObject());
        QCOMPARE(after.size(), 4);
        // The append keeps the first three addresses in place and in order, and the new photo
        // comes last under the same stem.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(after.at(i).url, saved.at(i).url);
        QCOMPARE(after.last().type, u"photo"_s);
        QVERIFY(after.last().url.contains(stem));
        QCOMPARE(fetchPublic(after.last().url).status, 200);
    }

    // A blank description writes nothing and keeps the sheet; a file removed before saving is not
    // uploaded; an activity without files carries an empty list and its card no media button.
    void blankTextAndRemovedFiles() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openAnna(desk);
        QVERIFY(page);
        QTest::mouseClick(page->activityButton(), Qt::LeftButton);
        auto* composer = sheetIn<ActivityComposerSheet>(desk);
        QVERIFY(composer);
        pickPhotos(composer->media(), {m_red, m_green});
        pickVideo(composer->media(), m_clip);
        QTRY_COMPARE(composer->media()->items().size(), 3);

        // Whitespace alone counts as blank. settle lets any request finish, yet no row exists, no
        // message is shown and the sheet stays open.
        composer->textEdit()->setPlainText(u"   \n "_s);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        testsupport::settle(*m_server);
        QVERIFY(annasActivities().isEmpty());
        QVERIFY(desk.window()->findChild<ActivityComposerSheet*>());
        QVERIFY(desk.messages().isEmpty());

        // The second tile's remove button: the green photo goes, the red one and the video stay.
        QTest::mouseClick(removeButtons(composer).at(1), Qt::LeftButton);
        // Removing the green photo leaves the red one first and the video second, in pick order.
        QTRY_COMPARE(composer->media()->items().size(), 2);
        QCOMPARE(composer->media()->items().at(0).file, m_red);
        QCOMPARE(composer->media()->items().at(1).file, m_clip);
        composer->textEdit()->setPlainText(u"Giardino"_s);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(annasActivities().size(), 1);
        // Only the two remaining files are stored.
        QCOMPARE(typesOf(assetsOf(annasActivities().first().toObject())),
                 (QStringList{u"photo"_s, u"video"_s}));

        // Nothing listed.
        QTRY_VERIFY(!desk.window()->findChild<ActivityComposerSheet*>());
        // A third activity, with nothing picked.
        QTest::mouseClick(page->activityButton(), Qt::LeftButton);
        composer = sheetIn<ActivityComposerSheet>(desk);
        QVERIFY(composer);
        composer->textEdit()->setPlainText(u"Canzoni"_s);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(annasActivities().size(), 2);
        const QJsonObject plain = annasActivities().last().toObject();
        // An empty array, not a missing or null key.
        QCOMPARE(plain.value(u"media_assets"_s), QJsonValue(QJsonArray()));
        QTRY_VERIFY(cardOf(page, u"Canzoni"_s));
        QVERIFY(!cardOf(page, u"Canzoni"_s)->mediaButton());
    }

    // A video the server refuses (over its own object limit of 64 KiB; the school's space spent) is named
    // as not uploaded, and why; the composer writes the activity with what arrived, the add sheet writes
    // nothing and stays open.
    void refusedVideoIsNamed_data() {
        // A maxObjectBytes of 0 keeps the server's default limit, since it is set only when above
        // zero.
        QTest::addColumn<qint64>("maxObjectBytes");
        QTest::addColumn<qint64>("schoolQuotaBytes");
        QTest::addColumn<QString>("refused");
        QTest::newRow("over the server's object limit")
            << qint64(64 * 1024) << qint64(0) << u"gita.mov è troppo grande per essere caricato."_s;
        QTest::newRow("the school's space spent") << qint64(0) << qint64(3000)
                                                  << u"gita.mov non è stato caricato: la scuola ha esaurito "
                                                     u"lo spazio per i file. Elimina quelli che "
                                                     u"non servono più o avvisa la segreteria."_s;
    }
    void refusedVideoIsNamed() {
        QFETCH(qint64, maxObjectBytes);
        QFETCH(qint64, schoolQuotaBytes);
        QFETCH(QString, refused);
        server::ServerSettings settings;
        if (maxObjectBytes > 0) settings.maxObjectBytes = maxObjectBytes;
        settings.schoolQuotaBytes = schoolQuotaBytes;
        // A separate server and fixture school carry the limits, so the shared server keeps its
        // settings.
        testsupport::TestServer small(settings);
        testsupport::FixtureSchool school(small);
        // At 100 KiB the video is over the 64 KiB object limit in the first row and over the
        // 3000-byte quota in the second.
        const QString big = video(u"gita.mov"_s, 100 * 1024);
        testsupport::ScreenHarness desk(small, school.educator);
        const QString anna = school.anna;
        auto* page = desk.show<ChildProfileScreen>([anna](const ScreenContext& context) -> QWidget* {
            return new ChildProfileScreen(context, anna);
        });
        // A plain wait stands here because this slot's child belongs to its own school, which
        // openAnna does not use.
        QTRY_VERIFY(page->timeline() && page->activityButton());

        QTest::mouseClick(page->activityButton(), Qt::LeftButton);
        auto* composer = sheetIn<ActivityComposerSheet>(desk);
        QVERIFY(composer);
        pickPhotos(composer->media(), {m_red});
        pickVideo(composer->media(), big);
        QTRY_COMPARE(composer->media()->items().size(), 2);
        composer->textEdit()->setPlainText(u"Gita"_s);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        // The refusal is reported with a count prefix, while the entry is still stored with the
        // photo that arrived.
        QTRY_VERIFY(desk.messages().contains(u"1 file non caricato: "_s + refused));
        QVERIFY(desk.messages().contains(u"Attività registrata con successo!"_s));
        const QJsonArray rows = small.rows(u"daily_events"_s, u"child_id=eq.%1&type=eq.activity"_s.arg(anna));
        QCOMPARE(rows.size(), 1);
        // Only the photo arrived, so the row lists one asset.
        QCOMPARE(typesOf(assetsOf(rows.first().toObject())), QStringList{u"photo"_s});

        QTRY_VERIFY(cardOf(page, u"Gita"_s));
        DiaryEntryCard* card = cardOf(page, u"Gita"_s);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->surfaceRect().center());
        auto* adding = sheetIn<AddAttachmentsSheet>(desk);
        QVERIFY(adding);
        // The same file picked twice gives two items, so the report uses the plural prefix and
        // joins both reasons with a space.
        pickVideo(adding->media(), big);
        pickVideo(adding->media(), big);
        QTRY_COMPARE(adding->media()->items().size(), 2);
        QTest::mouseClick(adding->addButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"2 file non caricati: "_s + refused + u' ' + refused));
        // Nothing arrived, so the add sheet writes nothing: its button comes back, the sheet and
        // both items stay, and the row keeps its one photo.
        QTRY_VERIFY(adding->addButton()->isEnabled());
        QVERIFY(desk.window()->findChild<AddAttachmentsSheet*>());
        QCOMPARE(adding->media()->items().size(), 2);
        QVERIFY(!desk.messages().contains(u"Allegati aggiunti con successo!"_s));
        const QJsonArray after =
            small.rows(u"daily_events"_s, u"child_id=eq.%1&type=eq.activity"_s.arg(anna));
        QCOMPARE(assetsOf(after.first().toObject()).size(), 1);
    }

    // What cannot be sent is refused at the pick, by name, and not listed: a text file named as a photo,
    // a video over the diary's 50 MB (a 3 GB one too: only its size is looked at), a file already gone.
    void picksThatCannotGoAreRefusedByName_data() {
        QTest::addColumn<bool>("asVideo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes"); // -1: no such file
        QTest::addColumn<QString>("expected");
        const QString tooLarge = u"%1 è troppo grande per essere caricato: il limite è 50 MB."_s;
        QTest::newRow("text file named as a photo")
            << false << u"foto_finta.jpg"_s << qint64(40)
            << u"foto_finta.jpg non è un'immagine leggibile: scegli una foto."_s;
        QTest::newRow("photo already gone")
            << false << u"sparita.png"_s << qint64(-1)
            << u"Impossibile leggere il file sparita.png: non si trova più sul disco o non si può aprire. "
               u"Sceglilo di nuovo."_s;
        QTest::newRow("video over 50 MB")
            << true << u"grande.mp4"_s << qint64(60) * 1024 * 1024 << tooLarge.arg(u"grande.mp4"_s);
        QTest::newRow("3 GB video") << true << u"lungo.mp4"_s << (qint64(3) << 30)
                                    << tooLarge.arg(u"lungo.mp4"_s);
    }
    void picksThatCannotGoAreRefusedByName() {
        QFETCH(bool, asVideo);
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        const QString path = m_files.filePath(name);
        // A negative size creates no file, which gives the "already gone" case.
        if (bytes >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text makes the file unreadable as an image. resize then sets its size without
            // writing data, so the 3 GB case does not need 3 GB of disk.
            file.write("non è un'immagine");
            QVERIFY(file.resize(bytes)); // sparse
        }
        // Removes the file at the end of the slot, even when a check fails.
        auto remover = qScopeGuard([path] { QFile::remove(path); });
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* composer = openComposer(desk);
        QVERIFY(composer);
        // A valid photo is listed first, to show that a refused pick leaves earlier items alone.
        pickPhotos(composer->media(), {m_red});
        QTRY_COMPARE(composer->media()->items().size(), 1);
        // In the photo cases the green photo is picked together with the bad file, to show that
        // only the bad file is refused.
        if (asVideo)
            pickVideo(composer->media(), path);
        else
            pickPhotos(composer->media(), {path, m_green});
        // Exactly one message, naming the file and the reason.
        QTRY_COMPARE(desk.messages(), QStringList{expected});
        QList<ActivityMediaItem> listed{{m_red, MediaAsset::photo}};
        if (!asVideo) listed.append({m_green, MediaAsset::photo});
        QCOMPARE(composer->media()->items(), listed);
    }

    // A video deleted between the pick and the save: the save stops before writing anything, says which
    // file, and the composer stays open with every pick.
    void fileGoneBeforeTheSaveKeepsTheComposer() {
        const QString path = video(u"sparito.mp4"_s, 4096);
        // Snapshot of the stored objects before the save, used to show that no file was uploaded.
        const QStringList storedBefore = m_server->storedPaths(u"daily_events_media"_s);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* composer = openComposer(desk);
        QVERIFY(composer);
        pickPhotos(composer->media(), {m_red});
        pickVideo(composer->media(), path);
        QTRY_COMPARE(composer->media()->items().size(), 2);
        composer->textEdit()->setPlainText(u"Gita"_s);
        // The file is deleted after the pick and before the save, so it is the save that must find
        // it missing.
        QVERIFY(QFile::remove(path));
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(
            desk.messages(),
            QStringList{u"Impossibile leggere il file sparito.mp4: non si trova più sul disco o non si "
                        u"può aprire. Sceglilo di nuovo."_s});
        QTRY_VERIFY(composer->saveButton()->isEnabled());
        QVERIFY(desk.window()->findChild<ActivityComposerSheet*>());
        QCOMPARE(composer->media()->items().size(), 2);
        QCOMPARE(annasActivities().size(), 0);
        // Not even the readable photo was uploaded: storage is unchanged and no row exists.
        QCOMPARE(m_server->storedPaths(u"daily_events_media"_s), storedBefore);
    }

    // Many photos: the strip's scroll bar sits below the tiles, every tile shows whole.
    void manyPhotosKeepWholeTiles() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* composer = openComposer(desk);
        QVERIFY(composer);
        QStringList many;
        for (int i = 0; i < 12; ++i)
            many.append(i % 2 ? m_red : m_blue);
        pickPhotos(composer->media(), many);
        QTRY_COMPARE(composer->media()->items().size(), 12);
        QScrollArea* strip = composer->media()->strip();
        QTRY_VERIFY(strip->horizontalScrollBar()->isVisible());
        // The viewport is exactly the tile height of 100, so the scroll bar sits outside it and no
        // tile is clipped.
        QTRY_COMPARE(strip->viewport()->height(), 100);
        // Only direct children are checked, so widgets inside a tile are not counted.
        for (QWidget* tile :
             strip->widget()->findChildren<QWidget*>(u"mediaTile"_s, Qt::FindDirectChildrenOnly))
            QCOMPARE(tile->height(), 100);
    }

    // An activity of a day older than the page's list: the page read that day for itself, and reads it
    // again after the append, so the card counts the new file.
    void appendToAnOldDayReadsItAgain() {
        const QDate today = Clock::today();
        // 75 days before the clock's today, older than the page's list.
        const QDateTime old(today.addDays(-75), QTime(10, 30));
        QJsonObject row = presenceRow(u"old_act"_s, m_school->schoolId, m_school->anna, old, u"Attività"_s,
                                      m_school->educator.id);
        // The presence row becomes an activity with a description and one photo at an outside
        // address.
        row.insert(u"type"_s, u"activity"_s);
        row.insert(u"description"_s, u"Travasi"_s);
        row.insert(u"media_assets"_s,
                   QJsonArray{QJsonObject{{u"url"_s, u"https://example.org/a.jpg"_s},
                                          {u"media_type"_s, u"photo"_s},
                                          {u"created_at"_s, models::toIsoLocalText(old)}}});
        m_server->seed(u"daily_events"_s, QJsonArray{row});

        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        ChildProfileScreen* page = openAnna(desk);
        QVERIFY(page);
        // Moves the timeline 75 days back, where the page reads that day for itself.
        page->timeline()->stepDay(-75);
        // A single photo shows as "Foto". After the video is appended, the button must read "2
        // Allegati", which needs that day read again.
        QTRY_COMPARE(mediaButtonOf(page, u"Travasi"_s), u"Foto"_s);
        DiaryEntryCard* card = cardOf(page, u"Travasi"_s);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->surfaceRect().center());
        auto* adding = sheetIn<AddAttachmentsSheet>(desk);
        QVERIFY(adding);
        pickVideo(adding->media(), m_clip);
        QTRY_VERIFY(adding->addButton()->isEnabled());
        QTest::mouseClick(adding->addButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Allegati aggiunti con successo!"_s));
        QTRY_COMPARE(mediaButtonOf(page, u"Travasi"_s), u"2 Allegati"_s);
    }

    // A refused insert is shown; the sheet stays open with its text and files, and a second try stores it.
    void refusedInsertKeepsTheSheet() {
        // Shared by the test and the predicate, so setting it to false lets the second press
        // through.
        auto refuse = std::make_shared<bool>(true);
        testsupport::RefusingFront front(*m_server, [refuse](const server::HttpExchange& e) {
            // Only the POST to daily_events is refused, so the photo upload goes through at the
            // first press.
            return *refuse && e.method == "POST" && e.path.endsWith(u"/daily_events"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_school->educator));
        auto* composer = openComposer(desk);
        QVERIFY(composer);
        pickPhotos(composer->media(), {m_red});
        QTRY_COMPARE(composer->media()->items().size(), 1);
        composer->textEdit()->setPlainText(u"Pittura"_s);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        // The single message is the refusal, not the success text.
        QVERIFY2(!desk.messages().first().contains(u"successo"_s), qPrintable(desk.messages().first()));
        QTRY_VERIFY(composer->saveButton()->isEnabled());
        QVERIFY(desk.window()->findChild<ActivityComposerSheet*>());
        // The sheet keeps its text and its file for the retry.
        QCOMPARE(composer->textEdit()->toPlainText(), u"Pittura"_s);
        QCOMPARE(composer->media()->items().size(), 1);
        QVERIFY(annasActivities().isEmpty());

        *refuse = false;
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Attività registrata con successo!"_s));
        QCOMPARE(annasActivities().size(), 1);
        // The photo that arrived at the first press is the entry's, not sent a second time.
        const QString id = annasActivities().first().toObject().value(u"id"_s).toString();
        // One object under the entry id: the second press reused the photo stored at the first and
        // did not send it again.
        QCOMPARE(m_server->storedPaths(u"daily_events_media"_s).filter(id + u'_').size(), 1);
    }

    // A save given up on while the server hung (it stored what it had received once it woke), pressed
    // again: one entry under the first press's id and moment, with the words and files listed now, and
    // one object per file, the one the lost send stored replaced in place.
    void saveGivenUpOnIsStoredOnce_data() {
        QTest::addColumn<bool>("withFiles"); // a photo, then a video
        QTest::addColumn<QString>("change"); // made after the give-up
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QTime>(
            "at"); // the first press; a moment of its own, as the entry's id names its objects
        // Each row has its own minute, so each gets its own id and never sees another row's
        // objects.
        QTest::newRow("words, pressed again") << false << QString() << QStringList{} << QTime(10, 1);
        QTest::newRow("words, then changed") << false << u"words"_s << QStringList{} << QTime(10, 2);
        QTest::newRow("files, pressed again")
            << true << QString() << QStringList{u"photo"_s, u"video"_s} << QTime(10, 3);
        QTest::newRow("files, the stored photo removed")
            << true << u"photo"_s << QStringList{u"video"_s} << QTime(10, 4);
    }
    void saveGivenUpOnIsStoredOnce() {
        QFETCH(bool, withFiles);
        QFETCH(QString, change);
        QFETCH(QStringList, types);
        QFETCH(QTime, at);
        const QDateTime pressed(QDate(2026, 3, 4), at);
        // The entry id expected from the first press: "evt_" followed by the press moment in
        // milliseconds since the epoch.
        const QString id = u"evt_"_s + QString::number(pressed.toMSecsSinceEpoch());
        // Keeps only the stored objects named after this entry, leaving out those of other rows
        // and slots.
        const auto objects = [&] { return m_server->storedPaths(u"daily_events_media"_s).filter(id + u'_'); };
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->educator);
        // A 400 ms timeout makes the client give up on the frozen request soon.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        auto* composer = openComposer(desk);
        QVERIFY(composer);
        if (withFiles) {
            pickPhotos(composer->media(), {m_red});
            pickVideo(composer->media(), m_clip);
            QTRY_COMPARE(composer->media()->items().size(), 2);
        }
        composer->textEdit()->setPlainText(u"Pittura"_s);
        // The clock is set before the press, so the entry's id and date come from this moment.
        Clock::setNow(pressed);
        // Frozen before the press, so the save's request gets no answer until the client times
        // out.
        front.freeze();
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        // The only message is the unreachable-server text, and the save button comes back.
        QTRY_COMPARE(desk.messages(), QStringList{ErrorHandler::serverUnreachableMessage()});
        QTRY_VERIFY(composer->saveButton()->isEnabled());

        // Woken, the server stores what the lost send had sent: the entry, or the first file.
        front.wake();
        // With files, the photo is the first thing sent, so one object appears. Without files, the
        // entry row itself is stored.
        if (withFiles)
            QTRY_COMPARE(objects().size(), 1);
        else
            QTRY_COMPARE(annasActivities().size(), 1);
        // 40 s later a second press carries another moment, yet the checks below expect the first
        // press's id and date.
        Clock::advance(40 * 1000);
        if (change == u"words"_s) composer->textEdit()->setPlainText(u"Pittura con le dita"_s);
        // The first remove button belongs to the photo, the file the lost send had stored.
        if (change == u"photo"_s) QTest::mouseClick(removeButtons(composer).first(), Qt::LeftButton);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);

        const QJsonObject row = savedActivity(desk);
        QVERIFY2(!row.isEmpty(), "not one activity stored");
        QCOMPARE(row.value(u"id"_s).toString(), id);
        // The stored date is the moment of the first press, not the clock's current time.
        QCOMPARE(QDateTime::fromString(row.value(u"date"_s).toString(), Qt::ISODateWithMs), pressed);
        QCOMPARE(row.value(u"description"_s).toString(),
                 change == u"words"_s ? u"Pittura con le dita"_s : u"Pittura"_s);
        const QList<StoredAsset> assets = assetsOf(row);
        QCOMPARE(typesOf(assets), types);
        // Every object the entry names, and no other: the removed photo's went with it.
        QTRY_COMPARE(objects().size(), assets.size());
        const QStringList paths = objects();
        // Each asset address ends with "/" followed by one of the entry's stored paths.
        for (const StoredAsset& asset : assets)
            QVERIFY2(std::any_of(paths.cbegin(), paths.cend(),
                                 [&asset](const QString& path) { return asset.url.endsWith(u'/' + path); }),
                     qPrintable(asset.url));
    }
};

PIMBROOK_TEST_CLASS(ChildActivitiesTest)
#include "test_child_activities.moc"
