/*
 * Tests the pickers and small panels built on AppUI's overlays, together with the rows, tabs,
 * badges, cards and images used on pages. Every test function gets a fresh exposed 480×800 window
 * in init, and cleanup deletes it. The picker tests open an overlay, look up its children by
 * object name, act on them, and block on the returned task with QCoro::waitFor. The widget tests
 * drive controls with simulated clicks or directly emitted signals. They check state, text,
 * accessible names and emitted signals, in some cases through the a11ytest helpers.
 */
#include "accessible_walk.h"
#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/app_ui.h"
#include "widgets/badge.h"
#include "widgets/count_tab_bar.h"
#include "widgets/date_pickers.h"
#include "widgets/day_switch_row.h"
#include "widgets/expansion_card.h"
#include "widgets/floating_action_button.h"
#include "widgets/network_image.h"
#include "widgets/pager.h"
#include "widgets/step_switch_row.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class PickersAndPanelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    // The window must be exposed before any geometry or visibility check is made.
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Widgets parented to the window go with it. The stack objects in individual tests are
    // destroyed before it.
    void cleanup() { m_window.reset(); }

    // The allowed range is all of March 2024. An initial date outside it starts at the nearest
    // end, so 1 January 2023 becomes 1 March and 1 January 2025 becomes 31 March.
    void datePickerClampsAndReturnsTheChosenDate_data() {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("inside") << QDate(2024, 3, 10) << QDate(2024, 3, 10);
        QTest::newRow("before first") << QDate(2023, 1, 1) << QDate(2024, 3, 1);
        QTest::newRow("after last") << QDate(2025, 1, 1) << QDate(2024, 3, 31);
    }
    void datePickerClampsAndReturnsTheChosenDate() {
        QFETCH(QDate, initial);
        QFETCH(QDate, expected);
        auto task = DatePicker::pick(m_window.get(), initial, QDate(2024, 3, 1), QDate(2024, 3, 31));
        ModalOverlay* dialog = AppUI::topmostOverlay(m_window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(u"pickerHelpLabel"_s)->text(), u"Seleziona data"_s);
        auto* calendar = dialog->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        QCOMPARE(calendar->selectedDate(), expected);
        QCOMPARE(calendar->locale().language(), QLocale::Italian);
        // In the "after last" row the selection moves from 31 March to 1 March, which shows that
        // the date is clamped to the limit and not ignored.
        calendar->setSelectedDate(QDate(2024, 2, 1)); // outside: the calendar keeps within its limits
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 1));
        calendar->setSelectedDate(QDate(2024, 3, 15));
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        // OK returns the date selected at the moment it is pressed, not the initial one.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QDate>(QDate(2024, 3, 15)));
    }

    // The calendar's month arrows are bare icons: each says where it goes, and every control is named.
    void datePickerNamesItsArrows() {
        // No limits are given here, so the next-month arrow has somewhere to go.
        auto task = DatePicker::pick(m_window.get(), QDate(2024, 3, 10));
        ModalOverlay* dialog = AppUI::topmostOverlay(m_window.get());
        QVERIFY(dialog);
        // These object names are the ones QCalendarWidget gives its own month navigation buttons.
        auto* previous = dialog->findChild<QToolButton*>(u"qt_calendar_prevmonth"_s);
        auto* next = dialog->findChild<QToolButton*>(u"qt_calendar_nextmonth"_s);
        QVERIFY(previous && next);
        QCOMPARE(a11ytest::accessibleName(previous), u"Mese precedente"_s);
        QCOMPARE(a11ytest::accessibleName(next), u"Mese successivo"_s);
        // The unnamed controls that are found are joined into the failure message, so a failure
        // lists them.
        const QStringList unnamed = a11ytest::unnamedControls(dialog);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"; "_s)));
        QTest::mouseClick(next, Qt::LeftButton);
        // One click from March 2024 shows month 4.
        QCOMPARE(dialog->findChild<QCalendarWidget*>(u"pickerCalendar"_s)->monthShown(), 4);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }

    // Each task is awaited before the next picker opens, so topmostOverlay finds the time picker
    // and not the date picker that has already closed.
    void pickersCancel() {
        auto date = DatePicker::pick(m_window.get(), QDate(2024, 3, 10));
        QTest::mouseClick(
            AppUI::topmostOverlay(m_window.get())->findChild<QPushButton*>(u"pickerCancelButton"_s),
            Qt::LeftButton);
        QVERIFY(!QCoro::waitFor(std::move(date)).has_value());
        auto time = TimePicker::pick(m_window.get(), QTime(8, 30));
        QTest::keyClick(AppUI::topmostOverlay(m_window.get()), Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(std::move(time)).has_value());
    }

    void timePickerStartsAtTheGivenTime() {
        auto task = TimePicker::pick(m_window.get(), QTime(7, 5), u"Orario di uscita"_s);
        ModalOverlay* dialog = AppUI::topmostOverlay(m_window.get());
        QCOMPARE(dialog->findChild<QLabel*>(u"pickerHelpLabel"_s)->text(), u"Orario di uscita"_s);
        auto* hours = dialog->findChild<QSpinBox*>(u"hourSpinBox"_s);
        auto* minutes = dialog->findChild<QSpinBox*>(u"minuteSpinBox"_s);
        // Both spin boxes show two digits, so 7:05 reads "07" and "05". A maximum of 23 means the
        // hours use the 24-hour clock.
        QCOMPARE(hours->text(), u"07"_s);
        QCOMPARE(minutes->text(), u"05"_s);
        QCOMPARE(hours->maximum(), 23);
        hours->setValue(16);
        minutes->setValue(45);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QTime>(QTime(16, 45)));
    }

    // No initial range is given, so OK stays disabled until both ends are chosen.
    void dateRangeOrdersItsEnds() {
        auto task =
            DatePicker::pickRange(m_window.get(), std::nullopt, QDate(2024, 1, 1), QDate(2024, 12, 31));
        ModalOverlay* dialog = AppUI::topmostOverlay(m_window.get());
        auto* calendar = dialog->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
        auto* ok = dialog->findChild<QPushButton*>(u"pickerOkButton"_s);
        QVERIFY(!ok->isEnabled());
        // The clicked signal is emitted directly, which avoids having to find a day cell's pixel
        // position.
        Q_EMIT calendar->clicked(QDate(2024, 5, 20));
        QVERIFY(!ok->isEnabled());
        // The ends are ordered whatever order they are clicked in: clicking 20 May and then 10 May
        // gives start 10 May and end 20 May.
        Q_EMIT calendar->clicked(QDate(2024, 5, 10)); // earlier second click becomes the start
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        const auto range = QCoro::waitFor(std::move(task));
        QVERIFY(range.has_value());
        QCOMPARE(range->start, QDate(2024, 5, 10));
        QCOMPARE(range->end, QDate(2024, 5, 20));
    }

    // Calendar days, whatever the clock does: the spring and autumn clock changes, a leap day, a year's end.
    void daySwitchStepsCalendarDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("over the spring change") << QDate(2025, 3, 29) << 2 << u"31 marzo 2025"_s;
        QTest::newRow("back over the autumn change") << QDate(2025, 10, 27) << -2 << u"25 ottobre 2025"_s;
        QTest::newRow("onto a leap day") << QDate(2024, 2, 28) << 1 << u"29 febbraio 2024"_s;
        QTest::newRow("into the new year") << QDate(2024, 12, 31) << 1 << u"01 gennaio 2025"_s;
    }
    void daySwitchStepsCalendarDays() {
        QFETCH(QDate, from);
        QFETCH(int, steps);
        QFETCH(QString, shown);
        auto* row = new DaySwitchRow(from, m_window.get());
        row->show();
        QSignalSpy changed(row, &DaySwitchRow::dayChanged);
        // The sign of steps chooses the button and its absolute value gives the number of clicks.
        QToolButton* button = steps > 0 ? row->nextButton() : row->previousButton();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(row->day(), from.addDays(steps));
        QCOMPARE(row->dayText(), shown);
        QCOMPARE(row->label()->accessibleName(), shown);
        // One dayChanged is emitted per click, and the last one carries the final date.
        QCOMPARE(changed.size(), std::abs(steps));
        QCOMPARE(changed.last().first().toDate(), from.addDays(steps));
        // A day the page sets is shown and not said back to it.
        row->setDay(from);
        // setDay updates the display without emitting dayChanged, so the count is unchanged.
        QCOMPARE(changed.size(), std::abs(steps));
    }
    void daySwitchTakesThePagesFormat() {
        // The format string given by the page replaces the default one: "dd MMM" in the Italian
        // locale gives "15 mag".
        auto* row = new DaySwitchRow(QDate(2025, 5, 15), m_window.get(), {.compact = true}, u"dd MMM"_s);
        row->show();
        QCOMPARE(row->dayText(), u"15 mag"_s);
        QCOMPARE(row->previousButton()->accessibleName(), u"Giorno precedente"_s);
        QCOMPARE(row->nextButton()->accessibleName(), u"Giorno successivo"_s);
    }
    void monthSwitchAsksOneMonthEitherWay() {
        StepSwitchRow* row = monthSwitchRow(u"monthLabel"_s, {}, m_window.get());
        row->show();
        row->setText(u"MARZO 2025"_s);
        QSignalSpy stepped(row, &StepSwitchRow::stepped);
        QTest::mouseClick(row->previousButton(), Qt::LeftButton);
        QTest::mouseClick(row->nextButton(), Qt::LeftButton);
        QTest::mouseClick(row->nextButton(), Qt::LeftButton);
        // Previous reports −1 and next reports +1, so the three clicks give −1, +1, +1.
        QCOMPARE(stepped.size(), 3);
        QCOMPARE(stepped.at(0).first().toInt(), -1);
        QCOMPARE(stepped.at(2).first().toInt(), 1);
        // The page keeps the month: the text is the page's until it sets another.
        QCOMPARE(row->findChild<QLabel*>(u"monthLabel"_s)->text(), u"MARZO 2025"_s);
        QCOMPARE(row->findChild<QToolButton*>(u"previousMonthButton"_s)->accessibleName(),
                 u"Mese precedente"_s);
        QCOMPARE(row->findChild<QToolButton*>(u"nextMonthButton"_s)->accessibleName(), u"Mese successivo"_s);
    }
    // Three pages: previous is disabled on the first one and next is disabled on the last.
    void pagerMovesByButtonsKeysAndDots() {
        auto* pager = new Pager(m_window.get());
        for (int i = 0; i < 3; ++i)
            pager->addPage(new QLabel(QString::number(i)));
        pager->resize(400, 300);
        pager->show();
        auto* previous = pager->findChild<QToolButton*>(u"previousPageButton"_s);
        auto* next = pager->findChild<QToolButton*>(u"nextPageButton"_s);
        QVERIFY(!previous->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(pager->currentIndex(), 1);
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(pager->currentIndex(), 2);
        QVERIFY(!next->isEnabled());
        // Right on the last page is ignored, so the index does not wrap around.
        QTest::keyClick(pager, Qt::Key_Right); // stays on the last page
        QCOMPARE(pager->currentIndex(), 2);
        QTest::keyClick(pager, Qt::Key_Left);
        QCOMPARE(pager->currentIndex(), 1);
        // The dot's signal is emitted directly, and the dots must follow the new current index as
        // well.
        Q_EMIT pager->dots()->dotClicked(0);
        QCOMPARE(pager->currentIndex(), 0);
        QCOMPARE(pager->dots()->current(), 0);
        QCOMPARE(previous->accessibleName(), u"Precedente"_s);
    }

    // addCountTab returns the index of the tab. A tab made without a count shows only its label.
    void tabsCarryCounts() {
        CountTabBar tabs;
        const int pending = tabs.addCountTab(u"In attesa"_s, 3);
        const int plain = tabs.addCountTab(u"Tutti"_s);
        QCOMPARE(tabs.tabText(pending), u"In attesa (3)"_s);
        QCOMPARE(tabs.tabText(plain), u"Tutti"_s);
        // Once a tab has a count, a count of 0 is still shown as "(0)", while tabLabel gives the
        // bare label.
        tabs.setTabCount(pending, 0);
        QCOMPARE(tabs.tabText(pending), u"In attesa (0)"_s);
        QCOMPARE(tabs.tabLabel(pending), u"In attesa"_s);
        QCOMPARE(tabs.tabCount(pending), 0);
    }

    // A new badge is hidden. A count of 0 hides it, and counts above 99 show "99+", so 120
    // displays as "99+".
    void badgeShowsCountOrDot() {
        auto* icon = new QToolButton(m_window.get());
        icon->resize(40, 40);
        icon->show();
        Badge* badge = Badge::attach(icon);
        QVERIFY(badge->isHidden());
        badge->setCount(5);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->displayText(), u"5"_s);
        badge->setCount(120);
        QCOMPARE(badge->displayText(), u"99+"_s);
        badge->setCount(0);
        QVERIFY(badge->isHidden());
        // Dot mode shows the badge without a count, at a fixed 10×10 size.
        badge->setDot(true);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->size(), QSize(10, 10));
    }

    // A dot is drawn, and spoken: reached in the tree under what it marks, and said with the button it is
    // on, whose children a screen reader may skip.
    void unreadDotIsSpoken() {
        auto* tile = new QPushButton(u"Messaggistica"_s, m_window.get());
        tile->show();
        Badge* dot = Badge::attach(tile);
        // describing adds the unread text, after a comma, only while the dot is set.
        QCOMPARE(dot->describing(u"Chat con la scuola"_s), u"Chat con la scuola"_s);
        // unspoken returns a non-empty list while the dot is off and an empty list once it is on,
        // so the unread text is heard only while the dot shows.
        QVERIFY(!a11ytest::unspoken(tile, {u"Messaggi non letti"_s}).isEmpty());
        dot->setDot(true);
        QCOMPARE(a11ytest::unspoken(tile, {u"Messaggi non letti"_s}), QStringList());
        QCOMPARE(dot->describing(u"Chat con la scuola"_s), u"Chat con la scuola, Messaggi non letti"_s);
        dot->setDot(false);
        QCOMPARE(dot->describing(u"Chat con la scuola"_s), u"Chat con la scuola"_s);
        QVERIFY(!a11ytest::unspoken(tile, {u"Messaggi non letti"_s}).isEmpty());
    }

    // The body stays hidden until the header is clicked. Two clicks open and then close it, and
    // expandedChanged is emitted for each change.
    void expansionCardOpensItsBody() {
        auto* card = new ExpansionCard(u"Famiglia Rossi"_s, u"2 bambini"_s, m_window.get());
        auto* body = new QLabel(u"Dettagli"_s);
        card->setBody(body);
        card->show();
        QSignalSpy changed(card, &ExpansionCard::expandedChanged);
        QVERIFY(!body->isVisible());
        QTest::mouseClick(card->headerButton(), Qt::LeftButton);
        QVERIFY(body->isVisible());
        QTest::mouseClick(card->headerButton(), Qt::LeftButton);
        QVERIFY(!body->isVisible());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(card->headerButton()->accessibleName(), u"Famiglia Rossi"_s);
    }

    // The header is as tall as its texts and badges (a tool button sized from its own empty text drew a
    // thin strip with the texts cut away); a body given as a maker is made on the first opening only, made
    // again when the maker changes while open.
    void expansionCardDrawsItsHeaderAndMakesItsBodyOnOpening() {
        // made counts the calls to the maker, so the checks below show exactly when the body is
        // built.
        auto* card = new ExpansionCard(u"Famiglia Bianchi"_s, u"2 Bambini"_s, m_window.get());
        card->setBelowSubtitle(new QLabel(u"1 Genitori"_s));
        int made = 0;
        card->setBodyMaker([&made] {
            ++made;
            return new QLabel(u"Dettagli"_s);
        });
        m_window->resize(360, 600);
        card->resize(340, card->sizeHint().height());
        card->show();
        QTRY_VERIFY(card->headerButton()->isVisible());
        QWidget* header = card->headerButton();
        // The header must be at least as tall as its layout asks for, and every non-empty label
        // must be shown at full height inside it.
        QVERIFY(header->height() >= header->layout()->sizeHint().height());
        for (QLabel* label : header->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->text()));
            const QRect inHeader(label->mapTo(header, QPoint(0, 0)), label->size());
            QVERIFY2(header->rect().contains(inHeader), qPrintable(label->text()));
        }
        // Before the card is first opened the maker has not been called and there is no body.
        QCOMPARE(made, 0);
        QVERIFY(!card->body());
        // A screen reader hears what the header shows: the subtitle and badges describe it, and a tick box
        // at its end is reached in the tree like the texts.
        auto* tick = new QCheckBox;
        tick->setAccessibleName(u"Seleziona Famiglia Bianchi"_s);
        card->setHeaderTrailing(tick);
        // The accessible description joins the subtitle and the below-subtitle text with ", ", and
        // it follows later changes to the subtitle.
        QCOMPARE(header->accessibleDescription(), u"2 Bambini, 1 Genitori"_s);
        QTRY_COMPARE(a11ytest::unspoken(card, {u"Famiglia Bianchi"_s, u"2 Bambini"_s, u"1 Genitori"_s,
                                               u"Seleziona Famiglia Bianchi"_s}),
                     QStringList());
        card->setSubtitle(u"3 Bambini"_s);
        QCOMPARE(header->accessibleDescription(), u"3 Bambini, 1 Genitori"_s);
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(made, 1);
        QVERIFY(card->body()->isVisible());
        // Closing and opening again reuses the body it has, so made stays at 1.
        QTest::mouseClick(header, Qt::LeftButton);
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(made, 1);
        // Replacing the maker while the card is open calls it at once: made goes from 1 to 1 + 10
        // = 11, and the card stays expanded with the new body.
        card->setBodyMaker([&made] {
            made += 10;
            return new QLabel(u"Altri dettagli"_s);
        });
        QCOMPARE(made, 11);
        QVERIFY(card->isExpanded());
        QCOMPARE(qobject_cast<QLabel*>(card->body())->text(), u"Altri dettagli"_s);
        // Closed, a new maker drops the content until the next opening.
        QTest::mouseClick(header, Qt::LeftButton);
        // While the card is closed, a new maker drops the current body, so body() is null until
        // the next opening builds it.
        card->setBodyMaker([] { return new QLabel(u"Ultimi dettagli"_s); });
        QVERIFY(!card->body());
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(qobject_cast<QLabel*>(card->body())->text(), u"Ultimi dettagli"_s);
    }

    void fabStaysInTheBottomRightCorner() {
        auto* fab = new FloatingActionButton(MaterialIcons::add, {}, m_window.get(), u"Aggiungi"_s);
        QCOMPARE(fab->accessibleName(), u"Aggiungi"_s);
        m_window->resize(600, 500);
        // The position is polled because the button is placed again only after the window's resize
        // has been handled.
        QTRY_COMPARE(fab->geometry().right() - 8, 600 - 16 - 1);
        QCOMPARE(fab->geometry().bottom() - 8, 500 - 16 - 1);
        // An extended button with a label is wider than the icon-only one, and it takes that label
        // as its accessible name.
        auto* extended = new FloatingActionButton(MaterialIcons::add, u"Nuovo avviso"_s, m_window.get());
        QVERIFY(extended->width() > fab->width());
        QCOMPARE(extended->accessibleName(), u"Nuovo avviso"_s);
    }

    void networkImageLoadsCachesAndFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"logo.png"_s);
        // An 8×4 image in a temporary directory gives a local file URL with a known size to check
        // against.
        QImage red(8, 4, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path));
        const QUrl url = QUrl::fromLocalFile(path);

        NetworkImage image(m_window.get());
        QSignalSpy loaded(&image, &NetworkImage::loaded);
        image.setUrl(url);
        // Straight after setUrl the state is still Loading, so the load finishes later and the
        // test polls for Loaded.
        QCOMPARE(image.state(), NetworkImage::State::Loading);
        QTRY_COMPARE(image.state(), NetworkImage::State::Loaded);
        QCOMPARE(image.image().size(), QSize(8, 4));
        QVERIFY(ImageCache::instance().contains(url));

        // The file is deleted before the second widget loads the same URL, so it can only reach
        // Loaded through ImageCache.
        QFile::remove(path); // a second widget is served from the cache
        NetworkImage second(m_window.get());
        second.setUrl(url);
        QTRY_COMPARE(second.state(), NetworkImage::State::Loaded);

        NetworkImage broken(m_window.get());
        QSignalSpy failed(&broken, &NetworkImage::failed);
        broken.setUrl(QUrl::fromLocalFile(dir.filePath(u"missing.png"_s)));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(broken.state(), NetworkImage::State::Failed);
        // A missing file and an ftp URL both end in Failed, and each emits failed once.
        broken.setUrl(QUrl(u"ftp://example.org/x.png"_s));
        QTRY_COMPARE(failed.count(), 2);
        // ImageCache::instance() is shared by the whole process, so it is cleared to keep this URL
        // out of later tests.
        ImageCache::instance().clear();
    }
};

PIMBROOK_TEST_CLASS(PickersAndPanelsTest)
#include "test_pickers_and_panels.moc"
