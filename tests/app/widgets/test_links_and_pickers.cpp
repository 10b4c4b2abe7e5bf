/*
 * Checks link opening, the system opener and the file and picture pickers without real dialogs
 * where possible. The system opener runs in recording mode, so each open attempt is kept in a list
 * the tests read, and the file picker can be handed the next file names it should answer with.
 * Each test starts with recording on and an empty list; cleanup empties that list and the queued
 * file names again, so no test sees another's leftovers.
 */
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "test_registry.h"
#include "widgets/file_picker.h"
#include "widgets/image_picker.h"
#include "widgets/system_opener.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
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

    // By these rows only http or https with a host opens; the scheme's case does not matter and
    // blanks around the address are dropped.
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
        // An openable link leaves exactly one recorded attempt and a refused one leaves none, so
        // refusal happens before the opener is reached.
        QCOMPARE(SystemOpener::openedUrls().size(), opens ? 1 : 0);
        if (opens) QCOMPARE(SystemOpener::openedUrls().first(), QUrl(url.trimmed()));
    }

    void openerReportsWhatTheSystemAnswers() {
        // With both recorded answers false, the checks below show canOpen saying no and
        // openStoredLink returning false, while the attempt is still counted.
        SystemOpener::setRecordedResult(false, false);
        QVERIFY(!SystemOpener::canOpen(QUrl(u"https://example.org"_s)));
        QVERIFY(!openStoredLink(u"https://example.org"_s));
        QCOMPARE(SystemOpener::openedUrls().size(), 1); // attempted, and the failure is reported
    }

    // The dialog opens in the pictures folder the first time, then where the last file was picked; a
    // remembered folder that is gone falls back to the pictures folder.
    void filePickerOpensInPicturesThenWhereTheLastPickWas() {
        QTemporaryDir root;
        const QString pictures = root.filePath(u"Immagini"_s);
        const QString other = root.filePath(u"Documenti/Logo"_s);
        QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(other) && QDir().mkpath(root.filePath(u"config"_s)));
        // Under XDG_CONFIG_HOME, user-dirs.dirs is where the pictures folder is declared, so
        // pointing the environment at this temporary config makes Immagini the pictures folder.
        QFile dirs(root.filePath(u"config/user-dirs.dirs"_s));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
        dirs.close();
        // An empty file is enough: the dialog only needs something that exists to select.
        QFile logo(other + u"/stemma.png"_s);
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.close();
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", root.filePath(u"config"_s).toUtf8());
        // The guard puts XDG_CONFIG_HOME back even when a failed check returns early from the
        // test.
        const auto restoreConfig = qScopeGuard([&] {
            if (savedConfig.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", savedConfig);
        });
        // A fresh preferences file means no folder is remembered yet, so the first start folder is
        // the pictures folder.
        QCoro::waitFor(LocalStorageService::init(root.filePath(u"preferences.ini"_s),
                                                 std::make_shared<MemoryCredentialStore>()));

        QCOMPARE(FilePicker::startFolder(), pictures);
        // The picker is given no parent, so its dialog is looked for among the visible top-level
        // widgets.
        const auto openDialog = []() -> QFileDialog* {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                    return dialog;
            return nullptr;
        };
        auto pick = FilePicker::pickFile(nullptr, u"Scegli il logo"_s, {u"Immagini (*.png)"_s});
        QFileDialog* dialog = nullptr;
        // The assignment sits inside the check so the dialog pointer is kept once the polling
        // finds it.
        QTRY_VERIFY((dialog = openDialog()));
        // Canonical paths are compared because a temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(pictures).canonicalPath());
        dialog->selectFile(logo.fileName());
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides the public slot
        const std::optional<QString> picked = QCoro::waitFor(std::move(pick));
        QVERIFY(picked.has_value());
        QCOMPARE(QFileInfo(*picked).canonicalFilePath(), QFileInfo(logo).canonicalFilePath());

        // The next dialog opens where that file was.
        QCOMPARE(QDir(FilePicker::startFolder()).canonicalPath(), QDir(other).canonicalPath());
        auto next = FilePicker::pickFile(nullptr, u"Scegli il logo"_s, {u"Immagini (*.png)"_s});
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(other).canonicalPath());
        // A rejected dialog gives an empty result, and the start-folder check before it shows the
        // folder is remembered at the accepted pick.
        dialog->reject();
        QCOMPARE(QCoro::waitFor(std::move(next)), std::optional<QString>());

        // Once the remembered Documenti/Logo folder is deleted, the start folder falls back to the
        // pictures folder.
        QVERIFY(QDir(root.filePath(u"Documenti"_s)).removeRecursively());
        QCOMPARE(FilePicker::startFolder(), pictures);
    }

    // The picture picker offers what this build decodes, and nothing it would refuse after the pick.
    void imagePickerOffersOnlyReadableFormats() {
        const QStringList filters = ImagePicker::nameFilters();
        QCOMPARE(filters.size(), 1);
        // Captures the extension after each "*.", so "Immagini (*.png *.jpg)" yields png and jpg.
        static const QRegularExpression pattern(u"\\*\\.(\\w+)"_s);
        QStringList offered;
        for (auto match = pattern.globalMatch(filters.first()); match.hasNext();)
            offered.append(match.next().captured(1));
        QVERIFY(offered.contains(u"png"_s) && offered.contains(u"jpg"_s));
        // Every offered extension must be one this build's image reader lists, so nothing offered
        // is refused after the pick.
        for (const QString& format : offered)
            QVERIFY2(QImageReader::supportedImageFormats().contains(format.toLatin1()), qPrintable(format));
    }

    void filePickerAnswersFromTheTestHook() {
        const QStringList filters{u"Immagini (*.png *.jpg)"_s};
        // With multiple selection asked for, both queued names come back in order and the filters
        // used are recorded.
        FilePicker::setNextFileNames({u"/tmp/a.png"_s, u"/tmp/b.png"_s});
        QCOMPARE(QCoro::waitFor(FilePicker::pickFiles(nullptr, u"Scegli"_s, filters, true)),
                 (QStringList{u"/tmp/a.png"_s, u"/tmp/b.png"_s}));
        QCOMPARE(FilePicker::lastNameFilters(), filters);
        // An empty queue answers as a cancelled pick.
        FilePicker::setNextFileNames({});
        QCOMPARE(QCoro::waitFor(FilePicker::pickFile(nullptr, u"Scegli"_s, filters)),
                 std::optional<QString>());
        // A single pick given two queued names returns only the first.
        FilePicker::setNextFileNames({u"/tmp/c.pdf"_s, u"/tmp/d.pdf"_s});
        QCOMPARE(QCoro::waitFor(FilePicker::pickFile(nullptr, u"Scegli"_s, filters)),
                 std::optional<QString>(u"/tmp/c.pdf"_s));
    }
};

PIMBROOK_TEST_CLASS(LinksAndPickersTest)
#include "test_links_and_pickers.moc"
