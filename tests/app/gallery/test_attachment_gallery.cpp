/*
 * Builds AttachmentGalleryScreen over lists of MediaAsset whose timestamps are set relative to a
 * clock pinned in init. It then checks what the screen derives from them: days left and urgency in
 * the banner, a title and banner that follow the pager, which pages get a media player and how
 * long it lives, and which addresses the download button hands to SystemOpener. The clock is reset
 * and recording is switched off in cleanup. Remote assets all point at a local address that cannot
 * answer, so pictures and videos fail to load without any network.
 */
#include "screen_harness.h"
#include "screens/shared/gallery/attachment_gallery_screen.h"
#include "screens/shared/gallery/availability_banner.h"
#include "screens/shared/gallery/gallery_picture_page.h"
#include "screens/shared/gallery/gallery_video_page.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/app_ui.h"
#include "widgets/desktop_input.h"
#include "widgets/modal_overlay.h"
#include "widgets/pager.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"

#include <QApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVideoWidget>

using namespace Qt::StringLiterals;

namespace {

// The pinned now. Each asset's timestamp is this moment minus its age.
const QDateTime now(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);
constexpr qint64 minute = 60 * 1000;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Addresses on a closed local port: nothing leaves the machine and loads fail fast.
QString address(const QString& name) {
    // Every remote asset goes through this helper, so eachVideoPageKeepsOnePlayer rebuilds its
    // expected player source with the same call.
    return u"http://127.0.0.1:9/%1"_s.arg(name);
}

// The default age of 30 minutes gives a fresh asset: 5 days left, not urgent.
MediaAsset asset(const QString& kind, const QString& name, qint64 age = 30 * minute) {
    return MediaAsset{address(name), kind, now.addMSecs(-age)};
}

QString titleOf(const AttachmentGalleryScreen& screen) {
    return screen.findChild<QLabel*>(u"galleryTitleLabel"_s)->text();
}

} // namespace

class AttachmentGalleryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        Clock::setNow(now);
        SystemOpener::setRecording(true);
        SystemOpener::clearOpenedUrls();
        // Default for every test: the address can be opened and opening succeeds. Single tests
        // override it.
        SystemOpener::setRecordedResult(true, true);
    }
    void cleanup() {
        Clock::reset();
        SystemOpener::setRecording(false);
    }

    void bannerCountsDownFiveDays_data() {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("line");
        const QString keep =
            u"Scarica questo ricordo se desideri conservarlo nella tua galleria personale."_s;
        const QString hurry = u"Questo allegato è in fase di pulizia automatica. Salvalo subito!"_s;
        // Days left are 5 days minus the age, rounded up to whole days: 30 minutes leaves 4 days
        // 23.5 hours, shown as 5.
        QTest::newRow("30 minutes") << 30 * minute << 5 << false << u"Disponibile per 5 giorni"_s << keep;
        // 3 days 23 hours leaves 1 day 1 hour, which rounds up to 2 and is not yet urgent.
        QTest::newRow("3 days 23 hours")
            << 3 * day + 23 * hour << 2 << false << u"Disponibile per 2 giorni"_s << keep;
        // Only 23 hours remain, which rounds up to 1. One day left already counts as urgent.
        QTest::newRow("4 days 1 hour")
            << 4 * day + hour << 1 << true << u"Disponibile per 1 giorno"_s << keep;
        QTest::newRow("one minute short of 5 days")
            << 5 * day - minute << 1 << true << u"Disponibile per 1 giorno"_s << keep;
        // Nothing remains at exactly 5 days, so the heading and line switch to the imminent-expiry
        // text.
        QTest::newRow("exactly 5 days") << 5 * day << 0 << true << u"Scadenza Imminente"_s << hurry;
        // Past expiry the count keeps going down, 5 - 12 = -7, instead of stopping at 0.
        QTest::newRow("12 days") << 12 * day << -7 << true << u"Scadenza Imminente"_s << hurry;
        // A stamp in the future counts as no age: the result is 5 days, not the 6 that 5 days 2
        // hours would round to.
        QTest::newRow("stamped 2 hours ahead")
            << -2 * hour << 5 << false << u"Disponibile per 5 giorni"_s << keep;
    }
    void bannerCountsDownFiveDays() {
        QFETCH(qint64, age);
        QFETCH(int, days);
        QFETCH(bool, urgent);
        QFETCH(QString, heading);
        QFETCH(QString, line);
        AttachmentGalleryScreen screen({asset(u"photo"_s, u"a.jpg"_s, age)});
        QCOMPARE(screen.banner()->availability().daysLeft, days);
        QCOMPARE(screen.banner()->availability().isUrgent(), urgent);
        QCOMPARE(screen.banner()->heading(), heading);
        QCOMPARE(screen.banner()->line(), line);
    }

    void titleAndBannerFollowThePage() {
        // Opens on index 1, the second of four. Its age of 4 days 1 hour leaves 1 day, and the
        // title counts pages from 1.
        AttachmentGalleryScreen screen(
            {asset(u"photo"_s, u"a.jpg"_s), asset(u"photo"_s, u"b.jpg"_s, 4 * day + hour),
             asset(u"photo"_s, u"c.jpg"_s), asset(u"photo"_s, u"d.jpg"_s, 6 * day)},
            1);
        screen.resize(400, 700);
        screen.show();
        QCOMPARE(screen.pager()->count(), 4);
        QCOMPARE(titleOf(screen), u"2 di 4"_s);
        QCOMPARE(screen.banner()->heading(), u"Disponibile per 1 giorno"_s);

        // Right on the pager moves one page, and the banner follows to c.jpg's fresh 5 days.
        QTest::keyClick(screen.pager(), Qt::Key_Right);
        QCOMPARE(titleOf(screen), u"3 di 4"_s);
        QCOMPARE(screen.banner()->heading(), u"Disponibile per 5 giorni"_s);
        // d.jpg at 6 days is past the window, hence the imminent heading.
        screen.pager()->setCurrentIndex(3);
        QCOMPARE(titleOf(screen), u"4 di 4"_s);
        QCOMPARE(screen.banner()->heading(), u"Scadenza Imminente"_s);
        // The banner floats 20 from the sides and 40 from the bottom of the pages.
        const QRect banner = screen.banner()->geometry();
        QCOMPARE(banner.left(), 20);
        // QRect::bottom() is one pixel short of the lower edge, hence the - 1 when measuring the
        // gap.
        QCOMPARE(screen.banner()->parentWidget()->height() - banner.bottom() - 1, 40);

        // A picture that cannot be loaded says so in its own page.
        auto* picture = qobject_cast<GalleryPicturePage*>(screen.pager()->currentPage());
        QVERIFY(picture);
        // The load to the unreachable address fails, and QTRY waits for the page to reach Failed.
        QTRY_COMPARE(picture->state(), GalleryPicturePage::State::Failed);
        QVERIFY(picture->findChild<QLabel*>(u"pictureErrorLabel"_s)->isVisible());
        QCOMPARE(picture->findChild<QLabel*>(u"pictureErrorLabel"_s)->text(),
                 u"Errore caricamento immagine"_s);
    }

    void emptyListShowsOnlyItsMessage() {
        AttachmentGalleryScreen screen({});
        screen.resize(400, 700);
        screen.show();
        auto* label = screen.findChild<QLabel*>(u"emptyGalleryLabel"_s);
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), u"Nessun allegato"_s);
        // An empty list builds none of the page machinery, rather than a pager with no pages.
        QVERIFY(!screen.findChild<Pager*>());
        QVERIFY(!screen.findChild<AvailabilityBanner*>());
        QVERIFY(!screen.findChild<QMediaPlayer*>());
        QVERIFY(!screen.findChild<QToolButton*>(u"downloadButton"_s));
    }

    void onlyTheExactVideoKindIsPlayed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("video");
        QTest::newRow("video") << u"video"_s << true;
        // The kind is matched case-sensitively: Video, photo and an empty kind all get a picture
        // page and no player.
        QTest::newRow("capitalised") << u"Video"_s << false;
        QTest::newRow("photo") << u"photo"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyTheExactVideoKindIsPlayed() {
        QFETCH(QString, kind);
        QFETCH(bool, video);
        AttachmentGalleryScreen screen({asset(kind, u"clip"_s)});
        QCOMPARE(qobject_cast<GalleryVideoPage*>(screen.pager()->currentPage()) != nullptr, video);
        QCOMPARE(qobject_cast<GalleryPicturePage*>(screen.pager()->currentPage()) != nullptr, !video);
        QCOMPARE(screen.findChildren<QMediaPlayer*>().size(), video ? 1 : 0);
    }

    void eachVideoPageKeepsOnePlayer() {
        const QList<MediaAsset> assets{asset(u"video"_s, u"first.mp4"_s), asset(u"photo"_s, u"b.jpg"_s),
                                       asset(u"video"_s, u"second.mp4"_s),
                                       MediaAsset{u"file:///tmp/local.mp4"_s, u"video"_s, now}};
        auto screen = std::make_unique<AttachmentGalleryScreen>(assets);
        screen->resize(400, 700);
        screen->show();
        auto players = [&screen] { return screen->findChildren<QMediaPlayer*>().size(); };
        // Page shown → players existing afterwards: one per video page visited, never a second one for a
        // page, none for a picture or a local file.
        const QList<std::pair<int, int>> walk{{0, 1}, {1, 1}, {2, 2}, {0, 2}, {2, 2}, {3, 2}};
        QHash<int, QMediaPlayer*> first;
        for (const auto& [index, expected] : walk) {
            screen->pager()->setCurrentIndex(index);
            QVERIFY2(players() == expected, qPrintable(u"page %1"_s.arg(index)));
            // The current page's player, or null on pages without one.
            QMediaPlayer* player = screen->player();
            QCOMPARE(player != nullptr, index == 0 || index == 2);
            if (!player) continue;
            QCOMPARE(player->source(), QUrl(address(index == 0 ? u"first.mp4"_s : u"second.mp4"_s)));
            // Each player draws into the video widget of the page it belongs to.
            QCOMPARE(player->videoOutput(),
                     static_cast<QObject*>(
                         qobject_cast<GalleryVideoPage*>(screen->pager()->currentPage())->videoWidget()));
            if (first.contains(index)) QCOMPARE(player, first.value(index)); // the same player comes back
            first.insert(index, player);
        }
        // A QPointer to the first video page's player. It turns null once the player is deleted.
        QPointer<QMediaPlayer> kept = screen->playerAt(0);
        screen.reset();
        QVERIFY(!kept); // released with the gallery
    }

    void pushedGalleryClosesWithItsBackArrow() {
        RouterWindow window;
        // A single route, so the pushed gallery has a page beneath it to return to.
        window.open(
            RouteTable{GoRoute{u"/diary"_s, [](const RouteState&) -> QWidget* { return new QLabel; }}},
            u"/diary"_s);
        auto pushed = AttachmentGalleryScreen::push(window.router(), {asset(u"photo"_s, u"a.jpg"_s)});
        auto* gallery = window.page<AttachmentGalleryScreen>();
        QVERIFY(gallery);
        // Pushing the gallery leaves the location as it is: the gallery is stacked over /diary.
        QCOMPARE(window.location(), u"/diary"_s);
        gallery->findChild<QToolButton*>(u"backButton"_s)->click();
        QTRY_VERIFY(!window.page<AttachmentGalleryScreen>());
        QCOMPARE(window.location(), u"/diary"_s);
        Q_UNUSED(pushed)
    }

    // Opened from a sheet that steps aside (the diary's), the gallery has the keyboard at once: Right and
    // Left page it, Escape closes it and the sheet is still there, waiting beneath.
    void galleryPagesAndClosesByKeyboard() {
        desktop_input::install();
        RouterWindow window;
        window.open(
            RouteTable{GoRoute{u"/diary"_s, [](const RouteState&) -> QWidget* { return new QLabel; }}},
            u"/diary"_s);
        auto sheet = AppUI::showModalBottomSheet(window.window(), [](ModalOverlay&) {
            auto* open = new QPushButton(u"Apri foto"_s);
            open->setObjectName(u"openPhotosButton"_s);
            return open;
        });
        QPointer<ModalOverlay> layer = AppUI::topmostOverlay(window.window());
        QVERIFY(layer);
        // Waits until the sheet's button holds focus, so the gallery below has to take focus away
        // from a live sheet.
        QTRY_VERIFY(layer->findChild<QPushButton*>(u"openPhotosButton"_s)->hasFocus());
        // Hidden, not dismissed: this is the sheet stepping aside, and it stays alive beneath the
        // gallery.
        layer->hide();
        auto pushed = AttachmentGalleryScreen::push(
            window.router(), {asset(u"photo"_s, u"a.jpg"_s), asset(u"photo"_s, u"b.jpg"_s)});
        auto* gallery = window.page<AttachmentGalleryScreen>();
        QVERIFY(gallery);
        QTRY_VERIFY(gallery->pager()->hasFocus());
        // Keys go to whichever widget holds focus, so they page the gallery only if the pager
        // really has it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(titleOf(*gallery), u"2 di 2"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(titleOf(*gallery), u"1 di 2"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window.page<AttachmentGalleryScreen>());
        // Escape closes only the gallery. The hidden sheet is not closing.
        QVERIFY(layer && !layer->isClosing());
        // Dismissed by hand, so the test leaves no overlay behind.
        layer->dismiss();
        Q_UNUSED(pushed)
        Q_UNUSED(sheet)
    }

    // A video that cannot be opened is never shown as ready: its page keeps the progress circle.
    void unreachableVideoKeepsItsProgressCircle() {
        AttachmentGalleryScreen screen({asset(u"video"_s, u"gone.mp4"_s)});
        screen.resize(400, 700);
        screen.show();
        auto* page = qobject_cast<GalleryVideoPage*>(screen.pager()->currentPage());
        QVERIFY(page && screen.player());
        // Waits for the player to report an error for the unreachable address.
        QTRY_VERIFY(screen.player()->error() != QMediaPlayer::NoError);
        // Pending events get a further chance to run, so a late switch to ready would be caught by
        // the checks below.
        testsupport::letNothingHappen();
        QVERIFY(!page->isReady());
        QVERIFY(page->findChild<QWidget*>(u"videoProgressCircle"_s)->isVisible());
        QVERIFY(!page->videoWidget()->isVisible());
    }

    void downloadOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web address") << address(u"a.jpg"_s) << true << true;
        QTest::newRow("system cannot open") << address(u"a.jpg"_s) << false << false;
        // Of these rows only the http address with a host is opened. File, javascript, a custom
        // scheme and a hostless https address are all refused, even though the system could open
        // them.
        QTest::newRow("local file") << u"file:///etc/passwd"_s << true << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << true << false;
        QTest::newRow("custom scheme") << u"pimbrook://reset"_s << true << false;
        QTest::newRow("no host") << u"https://"_s << true << false;
    }
    void downloadOpensOnlyWebAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, canOpen);
        QFETCH(bool, opened);
        // Opening itself always succeeds here. Only canOpen varies from row to row.
        SystemOpener::setRecordedResult(canOpen, true);
        QWidget window;
        window.resize(400, 700);
        // A child of a plain window, so the snackbar message is looked up on that window.
        auto* screen = new AttachmentGalleryScreen({MediaAsset{url, u"photo"_s, now}}, 0, &window);
        screen->resize(window.size());
        window.show();

        auto* download = screen->findChild<QToolButton*>(u"downloadButton"_s);
        QCOMPARE(download->accessibleName(), u"Scarica / Apri nel browser"_s);
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(SystemOpener::openedUrls(), opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        // The same message covers an address that is filtered out and one the system cannot open.
        QCOMPARE(Snackbar::messages(&window),
                 opened ? QStringList{} : QStringList{u"Impossibile aprire il file per il download"_s});
    }
};

PIMBROOK_TEST_CLASS(AttachmentGalleryTest)
#include "test_attachment_gallery.moc"
