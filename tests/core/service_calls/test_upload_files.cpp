// What an upload makes of a picked file: the extension of its object path and the JPEG re-encoding.

#include "services/data/supabase_data_service.h"
#include "test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs without a server: every check calls SupabaseDataService's static uploadExtension or
// compressImage directly, and all written files go into the one m_dir shared by the whole class.
class UploadFilesTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files from earlier rows stay; each row writes under its
    // own name (logo.png, photo.jpg, big.bmp, camera.jpg, notes.png) and none overwrites another.
    QTemporaryDir m_dir;

    // Aborts the whole run with qFatal rather than failing one row, since every later comparison
    // on a missing image would be meaningless.
    QString writeImage(const QString& name, const QImage& image, const char* format) {
        const QString path = m_dir.filePath(name);
        if (!image.save(path, format)) qFatal("cannot write the test image");
        return path;
    }

private Q_SLOTS:
    // Only the text after the last dot of the last path component counts, lower-cased, and it must
    // be one to eight ASCII letters or digits; anything else gives "bin". For example,
    // "/home/a.b/clip.mkv" gives "mkv", while "C:/Utenti/a.b/video" gives "bin" because its only
    // dot is in a folder.
    void extensionComesFromTheFileNameOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << u"/home/anna/clip.mp4"_s << u"mp4"_s;
        QTest::newRow("lower-cased") << u"/home/anna/IMG_0001.MOV"_s << u"mov"_s;
        QTest::newRow("several dots: the last") << u"/tmp/gita.al.mare.2024.webm"_s << u"webm"_s;
        QTest::newRow("dot in a folder, none in the name") << u"/home/anna/foto.2024/clip"_s << u"bin"_s;
        QTest::newRow("dot in a folder, name with one") << u"/home/a.b/clip.mkv"_s << u"mkv"_s;
        QTest::newRow("Windows folder with a dot") << u"C:/Utenti/a.b/video"_s << u"bin"_s;
        QTest::newRow("trailing dot") << u"/tmp/clip."_s << u"bin"_s;
        // Eight characters is the longest accepted; the next row, with nine, falls back to "bin".
        QTest::newRow("eight characters") << u"/tmp/a.abcdefg8"_s << u"abcdefg8"_s;
        QTest::newRow("nine characters") << u"/tmp/a.abcdefgh9"_s << u"bin"_s;
        QTest::newRow("not letters or digits") << u"/tmp/a.mp-4"_s << u"bin"_s;
        // The last component is "..%2F", so the text after its last dot is "%2F", whose '%' makes
        // it "bin".
        QTest::newRow("a slash cannot sneak in") << u"/tmp/x.y/..%2F"_s << u"bin"_s;
        QTest::newRow("accented letter") << u"/tmp/a.mpè"_s << u"bin"_s;
        QTest::newRow("hidden file") << u"/home/anna/.profile"_s << u"profile"_s;
    }
    void extensionComesFromTheFileNameOnly() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(SupabaseDataService::uploadExtension(path), extension);
    }

    // Width is capped at 1920 with the aspect ratio kept: 4000x1000 is scaled by 0.48 to 1920x480,
    // while 40x30 and 64x48 stay as they are.
    void compressingReencodesAsJpeg_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<int>("background"); // grey level the unpainted half ends up with
        // Transparent parts turn white; formats without transparency stored them black already.
        QTest::newRow("PNG with transparency")
            << u"logo.png"_s << QByteArray("png") << QSize(40, 30) << QSize(40, 30) << 255;
        QTest::newRow("JPEG stays JPEG")
            << u"photo.jpg"_s << QByteArray("jpeg") << QSize(64, 48) << QSize(64, 48) << 0;
        QTest::newRow("large picture is scaled down")
            << u"big.bmp"_s << QByteArray("bmp") << QSize(4000, 1000) << QSize(1920, 480) << 0;
    }
    // The source is half red (200,30,30) on the left and fully transparent on the right, so the
    // right half shows what the encoder did with transparency.
    void compressingReencodesAsJpeg() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QSize, expectedSize);
        QFETCH(int, background);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int x = 0; x < size.width() / 2; ++x)
            for (int y = 0; y < size.height(); ++y)
                image.setPixelColor(x, y, QColor(200, 30, 30));
        const QString path = writeImage(name, image, format.constData());
        // The file's bytes are read before compressing so that compressImage can be shown
        // afterwards not to have rewritten it.
        const QByteArray original = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // Listed now so that a temporary or converted file left in the folder by compressImage
        // would show up as a difference.
        const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);

        const QByteArray jpeg = SupabaseDataService::compressImage(path);

        // FF D8 FF is the start-of-image marker that every JPEG stream begins with.
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage decoded = reader.read();
        QCOMPARE(decoded.size(), expectedSize);
        // Within JPEG's loss: the painted half keeps its colour, the other half has the background.
        const QColor right = decoded.pixelColor(decoded.width() - 2, decoded.height() / 2);
        QVERIFY2(qAbs(right.red() - background) < 15 && qAbs(right.blue() - background) < 15,
                 qPrintable(right.name()));
        const QColor left = decoded.pixelColor(1, decoded.height() / 2);
        QVERIFY2(left.red() > 170 && left.green() < 70, qPrintable(left.name()));
        // The user's file and its folder are left exactly as they were.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
    }

    // A camera's picture bigger than the reader may decode whole (its memory limit lowered here to stand
    // for a photo of tens of megapixels) is shrunk while it is decoded, and compresses.
    void photoBeyondTheReadersLimitIsShrunkWhileDecoded() {
        // At 4 bytes per pixel this is 48 MB decoded, well over the 16 MB allocation limit set
        // below.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        const QString path = writeImage(u"camera.jpg"_s, photo, "jpeg");
        const int limit = QImageReader::allocationLimit();
        // The guard restores the global limit even when a QVERIFY returns early, so later tests
        // read images normally.
        const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
        QImageReader::setAllocationLimit(16);
        // Shows that a plain read is refused under the lowered limit, so the successful
        // compression that follows must have shrunk the image while decoding it; 4000x3000 scaled
        // by 0.48 gives 1920x1440.
        QVERIFY(QImageReader(path).read().isNull());
        const QByteArray jpeg = SupabaseDataService::compressImage(path);
        QBuffer buffer;
        buffer.setData(jpeg);
        QCOMPARE(QImageReader(&buffer).read().size(), QSize(1920, 1440));
    }

    // One file exists but holds text under an image name; the other path is never created. Both
    // must fail in the same way.
    void compressingWhatIsNoImageFails_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("text file") << u"notes.png"_s;
        QTest::newRow("missing file") << u"gone.jpg"_s;
    }
    void compressingWhatIsNoImageFails() {
        QFETCH(QString, path);
        if (path == u"notes.png"_s) {
            QFile f(m_dir.filePath(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not an image at all");
        }
        // If no exception is thrown, QFAIL ends the row; any exception other than
        // std::runtime_error escapes and fails the test.
        try {
            SupabaseDataService::compressImage(m_dir.filePath(path));
            QFAIL("compressed");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"Impossibile comprimere l'immagine"_s);
        }
    }
};

PIMBROOK_TEST_CLASS(UploadFilesTest)
#include "test_upload_files.moc"
