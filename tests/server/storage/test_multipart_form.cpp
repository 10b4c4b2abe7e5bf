/*
 * Checks the multipart/form-data helpers: multipartBoundary pulls the boundary out of a
 * Content-Type value, and parseMultipart splits a body by that boundary into parts, each with a
 * name, filename, content type and body. Data rows cover quoting, case, extra parameters and
 * refusal, then valid, odd and malformed bodies. Valid bodies must give parts whose bodies point
 * into the original buffer. Malformed bodies must give no result at all.
 */
#include "storage/multipart_form.h"
#include "test_registry.h"

#include <QTest>

using server::MultipartPart;

class MultipartFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundaryFromContentType_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("boundary");

        QTest::newRow("plain") << QByteArray("multipart/form-data; boundary=abc") << QByteArray("abc");
        // The quotes are removed, and a semicolon or space inside them stays part of the boundary.
        QTest::newRow("quoted with semicolon")
            << QByteArray("multipart/form-data; boundary=\"a;b c\"") << QByteArray("a;b c");
        // Media type and parameter names match in any case, but the boundary value keeps its own
        // case.
        QTest::newRow("case of names") << QByteArray("Multipart/Form-Data; BOUNDARY=x1") << QByteArray("x1");
        QTest::newRow("other parameters first")
            << QByteArray("multipart/form-data; charset=utf-8; boundary=q") << QByteArray("q");
        // An empty QByteArray means no boundary. This covers a non-multipart type, a missing
        // parameter, or a 201-byte boundary, which is refused as overlong.
        QTest::newRow("not multipart")
            << QByteArray("application/octet-stream; boundary=abc") << QByteArray();
        QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray();
        QTest::newRow("overlong boundary")
            << "multipart/form-data; boundary=" + QByteArray(201, 'b') << QByteArray();
    }
    void boundaryFromContentType() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, boundary);
        QCOMPARE(server::multipartBoundary(contentType), boundary);
    }

    // Parts come back as "name|filename|content type|body" lines.
    void parsesBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArrayList>("parts");

        const QByteArray file = "Content-Disposition: form-data; name=\"\"; filename=\"x.bin\"\r\n"
                                "Content-Type: image/png\r\n\r\n";
        // The CRLF just before a delimiter belongs to the delimiter, so "\x89PNG\r\n\r\n--B--"
        // leaves the body "\x89PNG\r\n". The field has no filename or type, so those show empty
        // between the bars.
        QTest::newRow("field and file")
            << "--B\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--B\r\n" + file +
                   "\x89PNG\r\n\r\n--B--\r\n"
            << QByteArrayList{"cacheControl|||3600", "|x.bin|image/png|\x89PNG\r\n"};
        // Bytes before the first delimiter and after the closing one are ignored.
        QTest::newRow("preamble and epilogue") << "ignored\r\n--B\r\n" + file + "data\r\n--B--\r\nignored too"
                                               << QByteArrayList{"|x.bin|image/png|data"};
        // Spaces after a delimiter are allowed, both before its CRLF and at the very end of the
        // body.
        QTest::newRow("padding after delimiter")
            << "--B  \r\n" + file + "data\r\n--B-- " << QByteArrayList{"|x.bin|image/png|data"};
        // "--Bogus" is not a delimiter because other characters follow "--B", so it stays inside
        // the content.
        QTest::newRow("content that starts like the boundary")
            << "--B\r\n" + file + "a\r\n--Bogus\r\nb\r\n--B--"
            << QByteArrayList{"|x.bin|image/png|a\r\n--Bogus\r\nb"};
        QTest::newRow("empty content")
            << "--B\r\n" + file + "\r\n--B--" << QByteArrayList{"|x.bin|image/png|"};
        // A blank line right after the delimiter means the part has no headers, so its name,
        // filename and type are all empty.
        QTest::newRow("part without headers")
            << QByteArray("--B\r\n\r\nraw\r\n--B--") << QByteArrayList{"|||raw"};
        // A body holding only the closing delimiter parses to an empty list, not a failure.
        QTest::newRow("no parts") << QByteArray("--B--") << QByteArrayList{};
    }
    void parsesBodies() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArrayList, parts);

        // The boundary is passed without its leading dashes.
        const auto parsed = server::parseMultipart(body, "B");
        QVERIFY(parsed.has_value());
        QByteArrayList got;
        for (const MultipartPart& part : *parsed)
            got.append(part.name + '|' + part.fileName + '|' + part.contentType + '|' +
                       part.body.toByteArray());
        QCOMPARE(got, parts);
        // Views into the body, not copies.
        for (const MultipartPart& part : *parsed)
            QVERIFY(part.body.isEmpty() ||
                    (part.body.data() >= body.constData() &&
                     part.body.data() + part.body.size() <= body.constData() + body.size()));
    }

    void refusesMalformedBodies_data() {
        QTest::addColumn<QByteArray>("body");

        // Each malformed body gives no value at all rather than a partial list. The cases are a
        // body that stops before the closing delimiter or inside the headers, a header line with
        // no colon, and a disposition other than form-data.
        QTest::newRow("no delimiter") << QByteArray("just bytes");
        QTest::newRow("no closing delimiter") << QByteArray("--B\r\n\r\ndata");
        QTest::newRow("cut in the headers")
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"a\"");
        QTest::newRow("header without colon") << QByteArray("--B\r\nbroken header\r\n\r\nx\r\n--B--");
        QTest::newRow("not form-data")
            << QByteArray("--B\r\nContent-Disposition: attachment\r\n\r\nx\r\n--B--");
    }
    void refusesMalformedBodies() {
        QFETCH(QByteArray, body);
        QVERIFY(!server::parseMultipart(body, "B").has_value());
    }
};

PIMBROOK_TEST_CLASS(MultipartFormTest)
#include "test_multipart_form.moc"
