#include "test_registry.h"
#include "widgets/file_picker.h"
#include "widgets/system_opener.h"

#include <QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;

class LinksAndPickersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
    }
    void cleanup() {
        SystemOpener::clearOpenedUrls();
        FilePicker::clearNextFileNames();
    }

    void storedLinksOpenOnlyWebAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://example.org/storage/v1/object/public/docs/a.pdf"_s << true;
        QTest::newRow("http with port") << u"http://127.0.0.1:54321/file.pdf"_s << true;
        QTest::newRow("upper-case scheme") << u"HTTPS://example.org/x"_s << true;
        QTest::newRow("surrounding blanks") << u"  https://example.org/x  "_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("mailto") << u"mailto:segreteria@example.org"_s << false;
        QTest::newRow("custom scheme") << u"smb://server/share"_s << false;
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false;
        QTest::newRow("no scheme") << u"example.org/a.pdf"_s << false;
        QTest::newRow("relative path") << u"/storage/a.pdf"_s << false;
        QTest::newRow("no host") << u"https:///a.pdf"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("garbage") << u"ht!tp://??"_s << false;
    }
    void storedLinksOpenOnlyWebAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(isOpenableStoredLink(url), opens);
        QCOMPARE(openStoredLink(url), opens);
        QCOMPARE(SystemOpener::openedUrls().size(), opens ? 1 : 0);
        if (opens) QCOMPARE(SystemOpener::openedUrls().first(), QUrl(url.trimmed()));
    }

    void openerReportsWhatTheSystemAnswers() {
        SystemOpener::setRecordedResult(false, false);
        QVERIFY(!SystemOpener::canOpen(QUrl(u"https://example.org"_s)));
        QVERIFY(!openStoredLink(u"https://example.org"_s));
        QCOMPARE(SystemOpener::openedUrls().size(), 1); // attempted, and the failure is reported
    }

    void filePickerAnswersFromTheTestHook() {
        const QStringList filters{u"Immagini (*.png *.jpg)"_s};
        FilePicker::setNextFileNames({u"/tmp/a.png"_s, u"/tmp/b.png"_s});
        QCOMPARE(QCoro::waitFor(FilePicker::pickFiles(nullptr, u"Scegli"_s, filters, true)),
                 (QStringList{u"/tmp/a.png"_s, u"/tmp/b.png"_s}));
        QCOMPARE(FilePicker::lastNameFilters(), filters);
        FilePicker::setNextFileNames({});
        QCOMPARE(QCoro::waitFor(FilePicker::pickFile(nullptr, u"Scegli"_s, filters)),
                 std::optional<QString>());
        FilePicker::setNextFileNames({u"/tmp/c.pdf"_s, u"/tmp/d.pdf"_s});
        QCOMPARE(QCoro::waitFor(FilePicker::pickFile(nullptr, u"Scegli"_s, filters)),
                 std::optional<QString>(u"/tmp/c.pdf"_s));
    }
};

PIMBROOK_TEST_CLASS(LinksAndPickersTest)
#include "test_links_and_pickers.moc"
