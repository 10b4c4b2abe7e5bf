/*
 * Checks how announcements, school documents and document submissions are read from stored rows
 * and written back. It covers the author name taken from a joined profile or its fallbacks, the
 * target-audience names that announcements and documents share, insert rows that must match the
 * stored columns, the camel-case JSON form, and the column each reader names when a required value
 * is missing. Rome time is set before any test runs.
 */
#include "model_test_support.h"
#include "models/announcement.h"
#include "models/school_document.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class BoardRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    // The rows cover the author fallbacks in order: the joined profile's full name, then
    // author_id, then the author column, then "Sconosciuto".
    void announcementAuthor_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("author");
        QTest::newRow("joined profile") << QByteArray(R"({"author_id":"u1","profiles":{"first_name":"Maria",
                                            "last_name":"Rossi"}})")
                                        << u"Maria Rossi"_s;
        QTest::newRow("profile gone") << QByteArray(R"({"author_id":"u1","profiles":null})") << u"u1"_s;
        QTest::newRow("no join") << QByteArray(R"({"author_id":"u1"})") << u"u1"_s;
        QTest::newRow("author column")
            << QByteArray(R"({"author_id":null,"author":"Direzione"})") << u"Direzione"_s;
        QTest::newRow("nobody") << QByteArray(R"({"author_id":null,"profiles":null})") << u"Sconosciuto"_s;
    }
    void announcementAuthor() {
        QFETCH(QByteArray, extra);
        QFETCH(QString, author);
        QJsonObject announcement =
            row(R"({"id":"a1","title":"Gita","content":"Al parco","date":"2025-03-05"})");
        const QJsonObject added = row(extra);
        // Columns in `extra` are added to the base announcement, overwriting any with the same
        // key.
        for (auto it = added.begin(); it != added.end(); ++it)
            announcement.insert(it.key(), it.value());
        QCOMPARE(Announcement::fromJson(announcement).author, author);
    }

    void targetAudiences_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<TargetAudience>("expected");
        QTest::addColumn<bool>("fails");
        // A missing column and a null both read as all. The last two rows fail because names are
        // matched exactly, including case.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << TargetAudience::all << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << TargetAudience::all << false;
        QTest::newRow("parents") << QJsonValue(u"parents"_s) << TargetAudience::parents << false;
        QTest::newRow("specificClass")
            << QJsonValue(u"specificClass"_s) << TargetAudience::specificClass << false;
        QTest::newRow("unknown name") << QJsonValue(u"teachers"_s) << TargetAudience::all << true;
        QTest::newRow("other case") << QJsonValue(u"Parents"_s) << TargetAudience::all << true;
    }
    void targetAudiences() {
        QFETCH(QJsonValue, stored);
        QFETCH(TargetAudience, expected);
        QFETCH(bool, fails);
        QJsonObject announcement = row(R"({"id":"a","title":"t","content":"c","date":"2025-03-05"})");
        QJsonObject document = row(R"({"id":"d","title":"t","file_type":"pdf","url":"u",
                                       "upload_date":"2025-03-05"})");
        // An Undefined value in the row means the column is left out entirely.
        if (!stored.isUndefined()) {
            announcement.insert(u"target_audience"_s, stored);
            document.insert(u"target_audience"_s, stored);
        }
        if (fails) {
            QVERIFY(failsOnColumn([&] { Announcement::fromJson(announcement); }, u"target_audience"_s));
            QVERIFY(failsOnColumn([&] { SchoolDocument::fromJson(document); }, u"target_audience"_s));
            return;
        }
        QCOMPARE(Announcement::fromJson(announcement).targetAudience, expected);
        QCOMPARE(SchoolDocument::fromJson(document).targetAudience, expected);
    }

    void announcementRows() {
        const QJsonObject stored = row(R"({"id":"ann_1","school_id":"s1","author_id":"u1","title":"Gita",
            "content":"Al parco","date":"2025-03-05T08:00:00.000","is_important":true,
            "target_audience":"specificClass","target_class_id":"k1","attachment_url":"public/a.pdf"})");
        const Announcement read = Announcement::fromJson(stored);
        QCOMPARE(read.targetClassId, u"k1"_s);
        // Given the same school id, the insert row reproduces the stored row column for column.
        QCOMPARE(read.toInsertJson(u"s1"_s), stored);
        // The camel-case form carries author_id as "author" and has no school_id or
        // attachment_url.
        QCOMPARE(read.toJson(), row(R"({"id":"ann_1","title":"Gita","content":"Al parco",
            "date":"2025-03-05T08:00:00.000","author":"u1","isImportant":true,"targetAudience":"specificClass",
            "targetClassId":"k1"})"));

        const Announcement plain = Announcement::fromJson(
            row(R"({"id":"a","title":"t","content":"c","date":"2025-03-05T08:00:00.000"})"));
        // is_important defaults to false when absent.
        QVERIFY(!plain.isImportant);
        const QJsonObject inserted = plain.toInsertJson(u"s1"_s);
        // Optional links are written as explicit nulls rather than left out.
        QVERIFY(inserted.value(u"attachment_url"_s).isNull() &&
                inserted.value(u"target_class_id"_s).isNull());
        QVERIFY(failsOnColumn(
            [] { Announcement::fromJson(row(R"({"id":"a","title":"t","date":"2025-03-05"})")); },
            u"content"_s));
    }

    void documentRows() {
        QJsonObject stored = row(R"({"id":"doc_1","school_id":"s1","title":"Modulo uscite","file_type":"pdf",
            "url":"public/school_documents/s1/1.pdf","upload_date":"2025-03-05T08:00:00.000",
            "target_audience":"parents","target_class_id":null,"requires_submission":true,"author_id":"u1"})");
        // The joined profile is added only for reading. It is removed again before the insert row
        // is compared, since that row has no profiles column.
        stored.insert(u"profiles"_s,
                      QJsonObject{{u"first_name"_s, u"Maria"_s}, {u"last_name"_s, u"Rossi"_s}});
        const SchoolDocument read = SchoolDocument::fromJson(stored);
        QCOMPARE(read.authorName, u"Maria Rossi"_s);
        stored.remove(u"profiles"_s);
        QCOMPARE(read.toInsertJson(u"s1"_s), stored);
        QCOMPARE(read.toJson(), row(R"({"id":"doc_1","title":"Modulo uscite","fileType":"pdf",
            "url":"public/school_documents/s1/1.pdf","uploadDate":"2025-03-05T08:00:00.000",
            "targetAudience":"parents","targetClassId":null,"requiresSubmission":true,"authorId":"u1",
            "authorName":"Maria Rossi"})"));

        // Read from the same row with the profile now removed, so there is no author name at all,
        // not even an empty one.
        const SchoolDocument bare = SchoolDocument::fromJson(stored);
        QVERIFY(!bare.authorName);
        // file_type is required; a row without it fails naming that column.
        QVERIFY(failsOnColumn(
            [] {
                SchoolDocument::fromJson(row(R"({"id":"d","title":"t","url":"u",
            "upload_date":"2025-03-05"})"));
            },
            u"file_type"_s));
    }

    void submissionRows() {
        const QJsonObject stored = row(R"({"id":"sub_1","document_id":"doc_1","parent_id":"p1",
            "parent_name":"Anna Neri","child_name":"Luca","file_url":"public/s.pdf",
            "submission_date":"2025-03-06T18:00:00.000"})");
        const DocumentSubmission read = DocumentSubmission::fromJson(stored);
        // The insert row must give back the stored row unchanged.
        QCOMPARE(read.toInsertJson(), stored);
        QCOMPARE(read.toJson().value(u"submissionDate"_s).toString(), u"2025-03-06T18:00:00.000"_s);
        QCOMPARE(read.toJson().value(u"documentId"_s).toString(), u"doc_1"_s);

        const DocumentSubmission anonymous = DocumentSubmission::fromJson(row(R"({"id":"s","document_id":"d",
            "parent_id":"p","file_url":"f","submission_date":"2025-03-06"})"));
        // A missing parent_name reads as "Sconosciuto", while a missing child_name reads as an
        // empty string.
        QCOMPARE(anonymous.parentName, u"Sconosciuto"_s);
        QCOMPARE(anonymous.childName, QString());
        // file_url is required; a row without it fails naming that column.
        QVERIFY(failsOnColumn(
            [] {
                DocumentSubmission::fromJson(row(R"({"id":"s","document_id":"d",
            "parent_id":"p","submission_date":"2025-03-06"})"));
            },
            u"file_url"_s));
    }
};

PIMBROOK_TEST_CLASS(BoardRecordsTest)
#include "test_board_records.moc"
