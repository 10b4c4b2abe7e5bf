// Announcements, school documents, returned copies and the two generic uploads, against the in-process
// server. A few cases need the backend to refuse one kind of request: they talk to it through a front
// that hands every other request to the same server unchanged.

#include "every_day_window.h"
#include "frozen_front.h"
#include "refusing_front.h"
#include "server_test.h"
#include "services/data/insert_once.h"
#include "services/providers/announcement_providers.h"
#include "supabase/storage_client.h"
#include "test_registry.h"

#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>

using namespace testsupport;

namespace {

using testsupport::RefusingFront;

// Announcement reads that join the authors' profiles.
bool joinsProfiles(const server::HttpExchange& e) {
    // The query is decoded first because the parentheses of the join may arrive percent-encoded;
    // any announcements read whose query contains "profiles(" counts as a join.
    return QUrl::fromPercentEncoding(e.rawQuery).contains(u"profiles("_s);
}

} // namespace

class BoardServiceTest : public ServerTest {
    Q_OBJECT

private:
    // Holds the files the upload tests write; the directory is removed together with the test
    // object.
    QTemporaryDir m_files;

    // Every announcement made here has the same title and content; only id, date and author
    // change.
    Announcement announcement(const QString& id, const QDateTime& date, const QString& authorId) const {
        Announcement a;
        a.id = id;
        a.title = u"Gita"_s;
        a.content = u"Al parco"_s;
        a.date = date;
        a.author = authorId;
        return a;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(m_files.filePath(name));
        // qFatal stops the whole run when the file cannot be written, since no test below can go
        // on without it.
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
        f.write(bytes);
        return f.fileName();
    }
    // A client of the same server reached through `front`, signed in as `user`.
    SupabaseDataService serviceThrough(RefusingFront& front, const testsupport::SeededUser& user) {
        m_client = front.client(user);
        return SupabaseDataService(*m_client);
    }

private Q_SLOTS:
    // Seeds four announcements dated 28 February to 3 March 2025: an_anon (no author, no
    // audience), an_edu (the educator, class A, important, with an attachment), an_ghost (an
    // author with no profile) and an_admin; no client exists yet because init has not run, so one
    // is made and dropped here.
    void initTestCase() {
        startServer();
        const QDateTime day(QDate(2025, 3, 1), QTime(9, 0));
        auto withAudience = [](Announcement a, TargetAudience audience, std::optional<QString> classId) {
            a.targetAudience = audience;
            a.targetClassId = classId;
            return a;
        };
        newClient();
        signInAs(m_school->educator);
        Announcement first = withAudience(announcement(u"an_edu"_s, day, m_school->educator.id),
                                          TargetAudience::specificClass, m_school->classA);
        first.isImportant = true;
        first.attachmentUrl = u"http://127.0.0.1/storage/v1/object/public/documents/x/1.pdf"_s;
        await(service().insertAnnouncement(m_school->schoolId, first));
        signInAs(m_school->admin);
        await(service().insertAnnouncement(m_school->schoolId,
                                           announcement(u"an_admin"_s, day.addDays(2), m_school->admin.id)));
        // Rows whose author has no profile, or none at all (as older rows may be).
        QJsonObject ghost =
            announcement(u"an_ghost"_s, day.addDays(1), u"ghost_id"_s).toInsertJson(m_school->schoolId);
        QJsonObject anonymous =
            announcement(u"an_anon"_s, day.addDays(-1), QString()).toInsertJson(m_school->schoolId);
        // A null author_id and a missing target_audience stand for rows written before those
        // columns were filled.
        anonymous.insert(u"author_id"_s, QJsonValue::Null);
        anonymous.remove(u"target_audience"_s);
        m_server->seed(u"announcements"_s, QJsonArray{ghost, anonymous});
        dropClient();
    }
    void init() {
        newClient();
        // The rows lie in the spring of 2025: the lists' windows are taken from that day.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    void cleanup() { dropClient(); }

    // Newest first by date: an_admin (3 March), an_ghost (2), an_edu (1), an_anon (28 February).
    void announcementsNewestFirstWithAuthorNames() {
        signInAs(m_school->admin);
        const auto list = value(supabaseAnnouncementsProvider);
        QCOMPARE(idsOf(list), (QStringList{u"an_admin"_s, u"an_ghost"_s, u"an_edu"_s, u"an_anon"_s}));
        // The join swaps the author's id for the profile's name; without a profile the raw id
        // stays, and a null author becomes "Sconosciuto".
        QCOMPARE(list.at(0).author, u"Test Admin"_s);
        QCOMPARE(list.at(1).author, u"ghost_id"_s);
        QCOMPARE(list.at(2).author, u"Test Educator"_s);
        QCOMPARE(list.at(3).author, u"Sconosciuto"_s);
        // A row with no target_audience is read as TargetAudience::all.
        QCOMPARE(list.at(3).targetAudience, TargetAudience::all);
        const Announcement& edu = list.at(2);
        QCOMPARE(edu.targetAudience, TargetAudience::specificClass);
        QCOMPARE(edu.targetClassId, m_school->classA);
        QVERIFY(edu.isImportant);
        QCOMPARE(edu.attachmentUrl, u"http://127.0.0.1/storage/v1/object/public/documents/x/1.pdf"_s);
        QCOMPARE(edu.date, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
        // The administrator's announcement was inserted with no attachment, so none is read back.
        QCOMPARE(list.at(0).attachmentUrl, std::nullopt);
    }

    void announcementsFallBackWithoutTheJoin_data() {
        QTest::addColumn<bool>("refuseEverything");
        QTest::newRow("join refused: authors by id") << false;
        QTest::newRow("second read refused too: its error reaches the caller") << true;
    }
    void announcementsFallBackWithoutTheJoin() {
        QFETCH(bool, refuseEverything);
        // The predicate returns true for the requests the front refuses: the first row refuses
        // only announcements reads that join profiles, the second refuses every announcements
        // read.
        RefusingFront front(*m_server, [refuseEverything](const server::HttpExchange& e) {
            return e.path.endsWith(u"/announcements"_s) && (refuseEverything || joinsProfiles(e));
        });
        const SupabaseDataService through = serviceThrough(front, m_school->admin);
        // The failed join is logged at debug level in both rows, and the test expects that line to
        // appear.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(u"^Errore in getAnnouncements con join profiles: .*refused"_s));
        if (refuseEverything) {
            QVERIFY_THROWS_EXCEPTION(supabase::PostgrestError,
                                     await(through.getAnnouncements(m_school->schoolId, kEveryDay)));
            return;
        }
        const auto list = await(through.getAnnouncements(m_school->schoolId, kEveryDay));
        // The fallback read keeps the same order but gives authors as ids, while a null author
        // still reads "Sconosciuto".
        QCOMPARE(idsOf(list), (QStringList{u"an_admin"_s, u"an_ghost"_s, u"an_edu"_s, u"an_anon"_s}));
        QCOMPARE(list.at(0).author, m_school->admin.id);
        QCOMPARE(list.at(2).author, m_school->educator.id);
        QCOMPARE(list.at(3).author, u"Sconosciuto"_s);
    }

    // A new row sent while the office PC hangs, given up on, stored when the server wakes, and sent again
    // by the same sheet: one row, as the second send has it. Nobody may update these rows, so a row the
    // lost send stored while the sheet changed since is replaced; a returned copy is sent again as it was.
    void sentAgainAfterAGiveUp_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column"); // the text the sheet changed before the second send, if any
        QTest::addColumn<QString>("again");
        QTest::newRow("announcement as it was") << u"announcements"_s << u"title"_s << QString();
        QTest::newRow("announcement changed since") << u"announcements"_s << u"title"_s << u"Gita al lago"_s;
        QTest::newRow("document as it was") << u"school_documents"_s << u"title"_s << QString();
        QTest::newRow("document changed since") << u"school_documents"_s << u"url"_s << u"http://x/2.doc"_s;
        QTest::newRow("returned copy as it was") << u"document_submissions"_s << u"file_url"_s << QString();
    }
    void sentAgainAfterAGiveUp() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, again);
        const bool copy = table == u"document_submissions"_s;
        // The id comes from the data tag, so every row has its own id: "announcement as it was"
        // gives lost_announcement_as_it_was.
        const QString id = u"lost_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        const QDateTime moment(QDate(2025, 3, 4), QTime(9, 30));
        TestServer* server = m_server.get();
        // The scope guard deletes the row and doc_lost with the service key even when a check
        // returns from the test early, so the next row starts clean.
        const auto removeRows = qScopeGuard([server, table, id] {
            for (const QString& query : {table + u"?id=eq."_s + id, u"school_documents?id=eq.doc_lost"_s})
                server->send("DELETE", u"/rest/v1/"_s + query, server->headersFor(server->serviceKey()));
        });
        // A returned copy needs doc_lost, the document it answers, to exist first.
        if (copy)
            m_server->seed(u"school_documents"_s,
                           QJsonArray{QJsonObject{{u"id"_s, u"doc_lost"_s},
                                                  {u"school_id"_s, m_school->schoolId},
                                                  {u"title"_s, u"Modulo"_s},
                                                  {u"file_type"_s, u"pdf"_s},
                                                  {u"upload_date"_s, u"2025-03-01T08:00:00"_s},
                                                  {u"url"_s, u"http://x/m.pdf"_s},
                                                  {u"requires_submission"_s, true}}});
        FrozenFront front(*m_server);
        auto client = front.client(copy ? m_school->parent : m_school->educator);
        // With a 400 ms timeout the client gives up on the frozen front well before the server
        // answers.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        const SupabaseDataService through(*client);
        Announcement announcement = this->announcement(id, moment, m_school->educator.id);
        SchoolDocument document;
        document.id = id;
        document.title = u"Modulo"_s;
        document.fileType = u"pdf"_s;
        document.url = u"http://x/1.pdf"_s;
        document.uploadDate = moment;
        document.authorId = m_school->educator.id;
        const DocumentSubmission submission{
            id, u"doc_lost"_s, m_school->parent.id, u"Test Parent"_s, u"Anna"_s, u"http://x/c.pdf"_s, moment};
        // Each call turns the outcome of the insert into an exception pointer: null on success,
        // otherwise the error it threw.
        const auto send = [&] {
            if (table == u"announcements"_s)
                return errorOf(through.insertAnnouncement(m_school->schoolId, announcement));
            if (table == u"school_documents"_s)
                return errorOf(through.insertSchoolDocument(m_school->schoolId, document));
            return errorOf(through.insertDocumentSubmission(submission));
        };
        front.freeze();
        const std::exception_ptr lost = send();
        // The first send has to end as a request left unanswered, not as a refusal from the
        // server.
        QVERIFY(lost && isUnanswered(lost));
        front.wake();
        // Once woken, the server stores the lost request; QTRY_COMPARE waits until the row is
        // there.
        QTRY_COMPARE(m_server->rows(table, u"id=eq."_s + id).size(), 1);
        const QString first =
            m_server->rows(table, u"id=eq."_s + id).first().toObject().value(column).toString();

        // Both the title and the url are changed; the row's column says which of them this row
        // checks, and the returned copy never changes.
        if (!again.isEmpty()) {
            announcement.title = again;
            document.url = again;
        }
        const std::exception_ptr answer = send();
        QVERIFY2(!answer, qPrintable(messageOf(answer)));
        const QJsonArray rows = m_server->rows(table, u"id=eq."_s + id);
        QCOMPARE(rows.size(), 1);
        // The stored text is the second send's value when the sheet changed it, and the first
        // stored value otherwise.
        QCOMPARE(rows.first().toObject().value(column).toString(), again.isEmpty() ? first : again);
        // Each table keeps its date in a column of its own; the time has to come back exactly as
        // sent.
        const QString dateColumn = copy                          ? u"submission_date"_s
                                   : table == u"announcements"_s ? u"date"_s
                                                                 : u"upload_date"_s;
        QCOMPARE(QDateTime::fromString(rows.first().toObject().value(dateColumn).toString(), Qt::ISODate),
                 moment);
    }

    void deletingAnAnnouncementLeavesOthers() {
        signInAs(m_school->admin);
        await(service().insertAnnouncement(
            m_school->schoolId, announcement(u"an_tmp"_s, QDateTime::currentDateTime(), m_school->admin.id)));
        // Four seeded announcements plus an_tmp make five; kEveryDay keeps the current date of
        // an_tmp inside the window.
        QCOMPARE(await(service().getAnnouncements(m_school->schoolId, kEveryDay)).size(), 5);
        await(service().deleteAnnouncement(u"an_tmp"_s));
        QCOMPARE(await(service().getAnnouncements(m_school->schoolId, kEveryDay)).size(), 4);
    }

    void uploadingTwiceReplacesTheObject() {
        signInAs(m_school->educator);
        // Both uploads use the same path, so the second one overwrites the object instead of
        // making a new one.
        const QString path = m_school->schoolId + u"/1741170000000.pdf"_s;
        const QString first = await(
            service().uploadDocument(u"school_documents"_s, path, writeFile(u"a.pdf"_s, "%PDF-1.4 first")));
        const QString second = await(
            service().uploadDocument(u"school_documents"_s, path, writeFile(u"b.pdf"_s, "%PDF-1.4 second")));
        // The returned address is the bucket's public URL for the path, and the same for both
        // uploads.
        QCOMPARE(second, first);
        QCOMPARE(first, m_client->storage().getPublicUrl(u"school_documents"_s, path).toString());
        const auto served = fetchPublic(first);
        QCOMPARE(served.status, 200);
        // The public read serves the second upload's bytes, with a content type taken from the
        // .pdf extension and an hour of caching.
        QCOMPARE(served.body, QByteArray("%PDF-1.4 second"));
        QCOMPARE(served.header("content-type"), QByteArray("application/pdf"));
        QCOMPARE(served.header("cache-control"), QByteArray("max-age=3600"));
    }

    void compressedImageKeepsThePickedExtensionInItsPath() {
        signInAs(m_school->admin);
        // A half-transparent PNG, so the compression step has to turn the image into a JPEG.
        QImage image(50, 40, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 10, 100));
        const QString file = m_files.filePath(u"logo.png"_s);
        QVERIFY(image.save(file, "png"));
        const QString path = u"logo_"_s + m_school->schoolId + u".png"_s;
        const QString address = await(service().uploadCompressedImage(u"avatars"_s, path, file));
        // The path keeps ".png" even though the object served is JPEG data, which starts with the
        // bytes FF D8 FF.
        QVERIFY(address.endsWith(u"/avatars/"_s + path));
        const auto served = fetchPublic(address);
        QCOMPARE(served.header("content-type"), QByteArray("image/jpeg"));
        QVERIFY(served.body.startsWith("\xFF\xD8\xFF"));
    }

    void uploadsReportTheirFailures() {
        signInAs(m_school->parent); // parents may not write announcement attachments
        const QString file = writeFile(u"c.txt"_s, "testo");
        // The plain upload fails in storage with a StorageError, while the compressed upload of a
        // text file under a .png path ends in std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(
            supabase::StorageError,
            await(service().uploadDocument(u"documents"_s, m_school->schoolId + u"/1.txt"_s, file)));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            await(service().uploadCompressedImage(u"documents"_s, m_school->schoolId + u"/1.png"_s, file)));
    }

    void documentsAndSubmissionsRoundTrip() {
        signInAs(m_school->educator);
        const QString path = m_school->schoolId + u"/1741170000999.pdf"_s;
        SchoolDocument doc;
        doc.id = u"doc_form"_s;
        doc.title = u"Modulo uscite"_s;
        doc.fileType = u"pdf"_s;
        doc.url = await(
            service().uploadDocument(u"school_documents"_s, path, writeFile(u"m.pdf"_s, "%PDF modulo")));
        doc.uploadDate = QDateTime(QDate(2025, 3, 2), QTime(11, 0));
        doc.requiresSubmission = true;
        doc.authorId = m_school->educator.id;
        await(service().insertSchoolDocument(m_school->schoolId, doc));

        // The provider fills in authorName from the author's profile; every other field has to
        // come back as inserted.
        const auto docs = value(supabaseSchoolDocumentsProvider);
        QCOMPARE(docs.size(), 1);
        SchoolDocument expected = doc;
        expected.authorName = u"Test Educator"_s;
        QCOMPARE(docs.first(), expected);

        signInAs(m_school->parent);
        DocumentSubmission older{u"sub_1"_s,
                                 doc.id,
                                 m_school->parent.id,
                                 u"Test Parent"_s,
                                 u"Anna"_s,
                                 u"http://x.invalid/1.pdf"_s,
                                 QDateTime(QDate(2025, 3, 3), QTime(8, 0))};
        DocumentSubmission newer = older;
        newer.id = u"sub_2"_s;
        // The newer copy is one day after the older one, so it is listed first.
        newer.submissionDate = older.submissionDate.addDays(1);
        await(service().insertDocumentSubmission(older));
        await(service().insertDocumentSubmission(newer));
        // A row written elsewhere without names.
        m_server->seed(u"document_submissions"_s,
                       QJsonArray{QJsonObject{{u"id"_s, u"sub_0"_s},
                                              {u"document_id"_s, doc.id},
                                              {u"parent_id"_s, m_school->parent.id},
                                              {u"file_url"_s, u"u"_s},
                                              {u"submission_date"_s, u"2025-03-01T08:00:00"_s}}});
        const auto submissions = value(supabaseDocumentSubmissionsProvider(doc.id));
        QCOMPARE(idsOf(submissions), (QStringList{u"sub_2"_s, u"sub_1"_s, u"sub_0"_s}));
        QCOMPARE(submissions.at(1), older);
        QCOMPARE(submissions.at(2).parentName, u"Sconosciuto"_s);
        QCOMPARE(submissions.at(2).childName, QString());

        // Deleting the document removes its file, then its row.
        signInAs(m_school->admin);
        await(service().deleteSchoolDocument(doc.id));
        QVERIFY(m_server->rows(u"school_documents"_s, u"id=eq.doc_form"_s).isEmpty());
        // After the delete, the storage server answers the file's public URL with a JSON body
        // whose statusCode is "404".
        QCOMPARE(fetchPublic(doc.url).object().value(u"statusCode"_s), QJsonValue(u"404"_s));
    }

    // The count a card shows is the number of rows the same user would read: every copy for staff, only
    // one's own for a family; a document nobody answered counts none, and another document's copies
    // are not counted.
    void submissionCountMatchesTheReadableRows_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("count");
        QTest::newRow("admin: every copy") << u"admin"_s << 3;
        QTest::newRow("educator: every copy") << u"educator"_s << 3;
        QTest::newRow("parent: own copies only") << u"parent"_s << 2;
        QTest::newRow("delegate: none of its own") << u"delegate"_s << 0;
    }
    void submissionCountMatchesTheReadableRows() {
        QFETCH(QString, who);
        QFETCH(int, count);
        // Rows for the seed: s1 and s2 are the parent's copies of doc_a, s3 is another family's
        // copy of doc_a, and s4 is that family's copy of doc_b.
        const auto copy = [](const QString& id, const QString& documentId, const QString& parentId) {
            return QJsonObject{{u"id"_s, id},
                               {u"document_id"_s, documentId},
                               {u"parent_id"_s, parentId},
                               {u"file_url"_s, u"u"_s},
                               {u"submission_date"_s, u"2025-03-01T08:00:00"_s}};
        };
        const QString other = m_school->parentWithoutClass.id;
        const auto document = [&](const QString& id) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, m_school->schoolId},
                               {u"title"_s, u"Modulo"_s},
                               {u"file_type"_s, u"pdf"_s},
                               {u"url"_s, u"http://x.invalid/m.pdf"_s},
                               {u"upload_date"_s, u"2025-03-01T08:00:00"_s},
                               {u"target_audience"_s, u"all"_s},
                               {u"requires_submission"_s, true}};
        };
        m_server->seed(u"school_documents"_s, QJsonArray{document(u"doc_a"_s), document(u"doc_b"_s)});
        m_server->seed(u"document_submissions"_s,
                       QJsonArray{copy(u"s1"_s, u"doc_a"_s, m_school->parent.id),
                                  copy(u"s2"_s, u"doc_a"_s, m_school->parent.id),
                                  copy(u"s3"_s, u"doc_a"_s, other), copy(u"s4"_s, u"doc_b"_s, other)});
        const QMap<QString, testsupport::SeededUser> users{{u"admin"_s, m_school->admin},
                                                           {u"educator"_s, m_school->educator},
                                                           {u"parent"_s, m_school->parent},
                                                           {u"delegate"_s, m_school->delegate}};
        signInAs(users.value(who));

        // The count and the list are both for doc_a, so they agree: 3 for staff, 2 for the parent,
        // 0 for the delegate; s4 never counts, and doc_none has no rows at all.
        QCOMPARE(value(supabaseDocumentSubmissionCountProvider(u"doc_a"_s)), count);
        QCOMPARE(value(supabaseDocumentSubmissionsProvider(u"doc_a"_s)).size(), count);
        QCOMPARE(value(supabaseDocumentSubmissionCountProvider(u"doc_none"_s)), 0);
    }

    void deletingADocumentAlwaysDeletesItsRow_data() {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<bool>("refuseRemoval");
        QTest::addColumn<bool>("fileStays");
        // A file stored in the documents bucket is left in place; one in school_documents whose
        // removal is refused also stays, and in both cases the row goes.
        QTest::newRow("file outside the documents bucket is not touched") << u"documents"_s << false << true;
        QTest::newRow("failed removal is logged, row deleted") << u"school_documents"_s << true << true;
    }
    void deletingADocumentAlwaysDeletesItsRow() {
        QFETCH(QString, bucket);
        QFETCH(bool, refuseRemoval);
        QFETCH(bool, fileStays);
        // The front refuses storage DELETE requests only in the row that asks for it; every other
        // request reaches the server.
        RefusingFront front(*m_server, [refuseRemoval](const server::HttpExchange& e) {
            return refuseRemoval && e.method == "DELETE" && e.path.startsWith(u"/storage/"_s);
        });
        const SupabaseDataService through = serviceThrough(front, m_school->admin);
        const QString address = await(through.uploadDocument(
            bucket, m_school->schoolId + u"/1741170001111.pdf"_s, writeFile(u"d.pdf"_s, "%PDF keep")));
        SchoolDocument doc;
        doc.id = u"doc_del"_s;
        doc.title = u"Da eliminare"_s;
        doc.fileType = u"pdf"_s;
        doc.url = address;
        doc.uploadDate = QDateTime::currentDateTime();
        doc.authorId = m_school->admin.id;
        await(through.insertSchoolDocument(m_school->schoolId, doc));
        // A refused removal is logged at debug level, and the test expects that line.
        if (refuseRemoval)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(u"^Errore eliminazione file dallo storage: "_s));

        await(through.deleteSchoolDocument(doc.id));

        QVERIFY(m_server->rows(u"school_documents"_s, u"id=eq.doc_del"_s).isEmpty());
        const QString base = front.url().toString();
        // The address starts with the front's URL; cutting that part off gives the path, which is
        // then read from the server directly, outside the front.
        QCOMPARE(m_server->send("GET", address.mid(base.size())).status == 200, fileStays);
    }

    void demoModeListsNoDocuments() {
        signInAs(m_school->admin);
        // The administrator is signed in while demo mode is switched on, so the empty lists and
        // zero count below come from demo mode itself.
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::admin));
        QVERIFY(value(supabaseSchoolDocumentsProvider).isEmpty());
        QVERIFY(value(supabaseDocumentSubmissionsProvider(u"any"_s)).isEmpty());
        QCOMPARE(value(supabaseDocumentSubmissionCountProvider(u"any"_s)), 0);
    }
};

PIMBROOK_TEST_CLASS(BoardServiceTest)
#include "test_board_service.moc"
