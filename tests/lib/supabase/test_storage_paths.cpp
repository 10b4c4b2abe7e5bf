/*
 * Checks that storage().getPublicUrl() builds a bucket object's public URL from the client's base
 * URL. The base URL's own path is kept, slashes in the object path are collapsed, and reserved
 * characters are percent-encoded. No request is sent.
 */
#include "supabase/memory_session_store.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class StoragePathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsPublicUrls_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("url");

        QTest::newRow("plain") << u"http://127.0.0.1:54321"_s << u"S1_1740990000000.jpg"_s
                               << QByteArray("http://127.0.0.1:54321/storage/v1/object/public/school_logos/"
                                             "S1_1740990000000.jpg");
        // The leading, doubled and trailing slashes in the path collapse to single separators, and
        // the base URL's /api prefix stays ahead of /storage.
        QTest::newRow("slashes tidied, base path kept")
            << u"https://x.example.co/api/"_s << u"//S1//invoices/inv_1.pdf/"_s
            << QByteArray(
                   "https://x.example.co/api/storage/v1/object/public/school_logos/S1/invoices/inv_1.pdf");
        // The blank, '#', '?' and '%' are percent-encoded, while the '/' between S1 and the file
        // name stays a separator.
        QTest::newRow("blanks and reserved characters encoded")
            << u"http://h"_s << u"S1/a b#?%.pdf"_s
            << QByteArray("http://h/storage/v1/object/public/school_logos/S1/a%20b%23%3F%25.pdf");
    }
    void buildsPublicUrls() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QByteArray, url);
        supabase::MemorySessionStore store;
        supabase::SupabaseClient client(QUrl(base), u"anon"_s, store);
        // Compares the toEncoded() bytes, so the exact percent-encoding is what gets tested, not a
        // decoded form.
        QCOMPARE(client.storage().getPublicUrl(u"school_logos"_s, path).toEncoded(), url);
    }
};

PIMBROOK_TEST_CLASS(StoragePathsTest)

#include "test_storage_paths.moc"
