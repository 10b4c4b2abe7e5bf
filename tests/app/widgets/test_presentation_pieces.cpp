/*
 * Checks small display widgets by what a user sees or triggers: a page bar's back button and its
 * title, which shortens rather than widening the window; the loading and error panels; the loading
 * and error views for async work; icon size and colour; the burst of flying emoji; a card's tap
 * versus long press; and a collapsing header with a picture. Each slot builds its own widgets,
 * often in a 320-px window shown and exposed so layouts have run, then reads texts, geometry,
 * grabbed pixels or signal counts. Each data-driven slot pairs a `_data` function adding columns
 * and rows with a body that fetches them by the same names and types.
 */
#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/collapsing_header.h"
#include "widgets/emoji_explosion.h"
#include "widgets/error_handler.h"
#include "widgets/page_bar.h"
#include "widgets/premium_card.h"
#include "widgets/progress_circle.h"
#include "widgets/school_ui_components.h"
#include "widgets/universal_icon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineF>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

class PresentationPiecesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageBarCutsALongTitleInsteadOfWidening_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << u"Chat Privata"_s << false;
        QTest::newRow("too long")
            << u"Bacheca di Sezione della classe dei Girasoli e delle Margherite, anno 2026"_s << true;
    }
    void pageBarCutsALongTitleInsteadOfWidening() {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new PageBar(
            title, [] {}, &window);
        layout->addWidget(bar);
        window.resize(320, 200);
        window.show();
        // Waiting for the window to be exposed lets the layout run, so the width and elision
        // checks see the final sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 320); // the title never widens the window
        QLabel* label = bar->titleLabel();
        // The title is cut exactly when its text differs from the title, and then it ends in the
        // ellipsis character.
        QCOMPARE(label->text() != title, cut);
        QCOMPARE(label->text().endsWith(QChar(0x2026)), cut);
        // Only a cut title gets the full text as a tooltip; the accessible name is always the full
        // title, so a screen reader hears it whole.
        QCOMPARE(label->toolTip(), cut ? title : QString());
        QCOMPARE(label->accessibleName(), title);
        QVERIFY(bar->backButton()->isVisible());
    }

    void loadingWidgetKeepsItsFirstMessageAndAnimatesWhileShown() {
        QWidget window;
        auto* loading = new SchoolLoadingWidget(u"Caricamento classi..."_s, &window);
        // Before the widget is shown, a new message still replaces the first one.
        loading->setMessage(u"Prima di mostrarlo"_s); // still allowed: not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        loading->setMessage(u"Altro messaggio"_s);
        // The message set after showing was ignored, so the label keeps the one set before.
        QCOMPARE(loading->findChild<QLabel*>(u"loadingMessageLabel"_s)->text(), u"Prima di mostrarlo"_s);
        QVERIFY(loading->isAnimating());
        // The badge moves within ±6 px and rocks within about ±0.15 rad (the back curve overshoots a little).
        qreal minBounce = 100, maxBounce = -100;
        // Thirty samples 40 ms apart watch about 1.2 s of the animation.
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(40);
            // The minimum starts at 100 and the maximum at -100, so the first sample replaces
            // both.
            minBounce = qMin(minBounce, loading->bounce());
            maxBounce = qMax(maxBounce, loading->bounce());
            QVERIFY(qAbs(loading->rockAngle()) < 0.2);
        }
        // The 0.001 slack allows for floating-point rounding at the ±6 px bound.
        QVERIFY(minBounce >= -6.001 && maxBounce <= 6.001);
        // A spread above 2 px shows the badge really moved rather than sitting still.
        QVERIFY(maxBounce - minBounce > 2);
        loading->hide();
        // Hiding the widget stops its animation.
        QVERIFY(!loading->isAnimating());
    }

    void errorWidgetShowsItsTextsAndRetriesEachPress() {
        int retries = 0;
        // The retry callback only counts calls, so two clicks must give exactly 2.
        SchoolErrorWidget error(u"Impossibile caricare i bambini"_s, [&retries] { ++retries; });
        error.show();
        QCOMPARE(error.findChild<QLabel*>(u"errorTitleLabel"_s)->text(), u"Ops! Macchia d'inchiostro! 📝"_s);
        QCOMPARE(error.message(), u"Impossibile caricare i bambini"_s);
        QVERIFY(error.findChild<QLabel*>(u"errorMessageLabel"_s)
                    ->text()
                    .contains(u"Impossibile caricare i bambini"_s));
        QPushButton* retry = error.findChild<QPushButton*>(u"retryButton"_s);
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), u"Cancella e Riprova"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retries, 2);
    }

    void asyncViews() {
        // These views are built without a parent, so `unique_ptr` deletes them when the slot ends.
        std::unique_ptr<QWidget> loading(asyncLoadingView());
        QVERIFY(loading->findChild<ProgressCircle*>());
        std::unique_ptr<QWidget> fromException(asyncErrorView(std::runtime_error("Failed host lookup: x")));
        // The view is itself a label, since `qobject_cast` on its root succeeds; a host-lookup
        // failure gives the no-connection message.
        QCOMPARE(qobject_cast<QLabel*>(fromException.get())->text(), ErrorHandler::noConnectionMessage());
        std::unique_ptr<QWidget> fromPtr(asyncErrorView(std::make_exception_ptr(std::logic_error("boom"))));
        // The error can also arrive as an `std::exception_ptr`; a `logic_error` gives the
        // unexpected-error message.
        QCOMPARE(qobject_cast<QLabel*>(fromPtr.get())->text(), ErrorHandler::unexpectedErrorMessage());
        QCOMPARE(qobject_cast<QLabel*>(fromPtr.get())->alignment(), Qt::AlignCenter);
    }

    void iconSizeAndColour_data() {
        QTest::addColumn<bool>("emoji");
        QTest::addColumn<double>("givenSize"); // 0 = none
        QTest::addColumn<double>("themeSize"); // 0 = none
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("glyph");
        // Worked: an emoji's glyph is 0.85 of its size, so 30 gives 25.5 and 24 gives 20.4, while
        // an icon's glyph equals its size. A given size beats the theme size, and the theme size
        // beats the default of 24.
        QTest::newRow("emoji in icon theme 30") << true << 0.0 << 30.0 << 30.0 << 25.5;
        QTest::newRow("emoji without any size") << true << 0.0 << 0.0 << 24.0 << 20.4;
        QTest::newRow("emoji size beats theme") << true << 40.0 << 30.0 << 40.0 << 34.0;
        QTest::newRow("icon in icon theme") << false << 0.0 << 18.0 << 18.0 << 18.0;
        QTest::newRow("icon default") << false << 0.0 << 0.0 << 24.0 << 24.0;
    }
    void iconSizeAndColour() {
        QFETCH(bool, emoji);
        QFETCH(double, givenSize);
        QFETCH(double, themeSize);
        QFETCH(double, size);
        QFETCH(double, glyph);
        QWidget holder;
        // The property sits on `holder`, while the icon is a grandchild, so the lookup has to
        // climb past its direct parent.
        if (themeSize > 0) holder.setProperty(UniversalIcon::iconThemeSizeProperty, themeSize);
        auto* inner = new QWidget(&holder); // the theme size reaches through nested widgets
        const IconData data =
            emoji ? IconData::emoji(char32_t(129419)) : IconData::material(MaterialIcons::school);
        auto* icon = new UniversalIcon(data, QColor(Qt::red),
                                       givenSize > 0 ? std::optional<qreal>(givenSize) : std::nullopt, inner);
        QCOMPARE(icon->resolvedSize(), size);
        // `qFuzzyCompare` is used because 0.85 times the size is not exact in binary floating
        // point.
        QVERIFY(qFuzzyCompare(icon->glyphPixelSize(), glyph));
        QCOMPARE(icon->sizeHint(), QSize(qCeil(size), qCeil(size)));
        QCOMPARE(data.isEmoji(), emoji);
    }

    void iconDrawsInItsColourButEmojiIgnoreIt() {
        // Counts nearly opaque pixels (alpha of 200 or more) that are strongly red against all
        // other opaque pixels.
        auto colouredPixels = [](const IconData& data) {
            UniversalIcon icon(data, QColor(255, 0, 0), 48);
            icon.resize(48, 48);
            const QImage image = icon.grab().toImage();
            int red = 0, other = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() < 200) continue;
                    (c.red() > 200 && c.green() < 60 && c.blue() < 60 ? red : other)++;
                }
            return std::pair{red, other};
        };
        const auto [iconRed, iconOther] = colouredPixels(IconData::material(MaterialIcons::school));
        QVERIFY2(iconRed > 50, "the icon glyph is drawn in the given colour");
        const auto [emojiRed, emojiOther] = colouredPixels(IconData::emoji(u"🦋"_s));
        QVERIFY2(emojiOther > 50, "the emoji is drawn");
        // The emoji keeps its own colours, so red pixels are fewer than others even though red was
        // given.
        QVERIFY(emojiRed < emojiOther);
        QCOMPARE(IconData::emoji(u"🦋"_s).codePoint, char32_t(129419));
        QCOMPARE(IconData::emoji(u"🦋"_s).glyph(), u"🦋"_s);
    }

    void explosionInsertsCopiesThatRemoveThemselves() {
        QWidget window;
        window.resize(600, 400);
        auto* page = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A count of 0 makes no copies at all.
        EmojiExplosion::show(page, u"⭐"_s, 0);
        QVERIFY(window.findChildren<FlyingEmoji*>().isEmpty());

        EmojiExplosion::show(page, u"⭐"_s, 15);
        const auto copies = window.findChildren<FlyingEmoji*>();
        QCOMPARE(copies.size(), 15);
        for (FlyingEmoji* copy : copies) {
            QCOMPARE(copy->parentWidget(), &window); // on the window, not the page
            // Every copy starts at the window's centre, (600/2, 400/2).
            QCOMPARE(copy->startPoint(), QPointF(300, 200));
            const qreal distance = QLineF(copy->startPoint(), copy->endPoint()).length();
            // Each copy flies between 50 and 250 px; the 1e-9 slack covers rounding at the lower
            // bound, and the message prints the distance on failure.
            QVERIFY2(distance >= 50 - 1e-9 && distance < 250, qPrintable(QString::number(distance)));
            QVERIFY(copy->rotation() >= 0 && copy->rotation() < 2 * M_PI);
            QVERIFY(copy->durationMs() >= 800 && copy->durationMs() < 1200);
        }
        // The copies belong to the window, so deleting the page keeps all 15.
        delete page; // closing the page leaves them flying
        QCOMPARE(window.findChildren<FlyingEmoji*>().size(), 15);
        // Every copy removes itself once its flight ends, and durations under 1200 ms fit well
        // within the 3000 ms wait.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<FlyingEmoji*>().isEmpty(), 3000);
    }

    void flyingEmojiCurves() {
        // Opacity stays full through the first half and fades to 0 at the end.
        QCOMPARE(FlyingEmoji::opacityAt(0.0), 1.0);
        QCOMPARE(FlyingEmoji::opacityAt(0.5), 1.0);
        QVERIFY(FlyingEmoji::opacityAt(0.75) < 1.0 && FlyingEmoji::opacityAt(0.75) > 0.0);
        QVERIFY(qFuzzyIsNull(FlyingEmoji::opacityAt(1.0)));
        // Scale grows from 0.5 to 2.0 and must pass above 2.0 at some sample between, before
        // settling.
        QCOMPARE(FlyingEmoji::scaleAt(0.0), 0.5);
        QVERIFY(qFuzzyCompare(FlyingEmoji::scaleAt(1.0), 2.0));
        bool overshoots = false;
        for (int i = 1; i < 100; ++i)
            overshoots |= FlyingEmoji::scaleAt(i / 100.0) > 2.0;
        QVERIFY(overshoots);
    }

    // A short press clicks; holding the card, or asking for its context menu, is a long press and
    // its release clicks nothing.
    void cardLongPress_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("contextMenu");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("longPresses");
        QTest::newRow("tap") << 20 << false << 1 << 0;
        // Holding 150 ms past `longPressMs` leaves margin so the long-press timer fires before the
        // release.
        QTest::newRow("hold") << PremiumCard::longPressMs + 150 << false << 0 << 1;
        QTest::newRow("context menu") << 0 << true << 0 << 1;
    }
    void cardLongPress() {
        QFETCH(int, holdMs);
        QFETCH(bool, contextMenu);
        QFETCH(int, clicks);
        QFETCH(int, longPresses);
        PremiumCard card(new QLabel(u"Nota"_s));
        card.setClickable(true);
        card.setLongPressable(true);
        card.resize(200, 80);
        card.show();
        QSignalSpy clicked(&card, &PremiumCard::clicked);
        QSignalSpy held(&card, &PremiumCard::longPressed);
        if (contextMenu) {
            // A keyboard context-menu request counts as a long press without any mouse press.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(10, 10), QPoint(10, 10));
            QApplication::sendEvent(&card, &menu);
        } else {
            QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::qWait(holdMs);
            QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(10, 10));
        }
        // A tap emits only `clicked`; a hold or a menu request emits only `longPressed`.
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(held.size(), longPresses);
    }

    // The header's picture stands centred while it is expanded and goes once it is half collapsed; a
    // long title does not widen the window.
    void collapsingHeaderHero() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* header =
            new CollapsingHeader(u"Un titolo davvero molto lungo per questa finestra stretta (3 anni)"_s);
        // The header is 220 px tall when expanded and 56 px when collapsed; the 100×100 picture
        // sits 60 px from the top.
        header->setHeights(220, 56);
        auto* hero = new QWidget;
        hero->setFixedSize(100, 100);
        header->setHero(hero, 60);
        layout->addWidget(header);
        layout->addStretch(1);
        window.resize(320, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 320);
        QVERIFY(hero->isVisible());
        // Centring is checked against the header's width, not the window's.
        QCOMPARE(hero->geometry(), QRect((header->width() - 100) / 2, 60, 100, 100));
        // An offset of 200 exceeds the 164-px travel (220 − 56), so the header shrinks to 56 and
        // the picture hides; back at 0 it shows again.
        header->setScrollOffset(200);
        QCOMPARE(header->height(), 56);
        QVERIFY(!hero->isVisible());
        header->setScrollOffset(0);
        QVERIFY(hero->isVisible());
    }
};

// Including the moc output is needed because the `Q_OBJECT` class is declared in this .cpp file.
PIMBROOK_TEST_CLASS(PresentationPiecesTest)
#include "test_presentation_pieces.moc"
