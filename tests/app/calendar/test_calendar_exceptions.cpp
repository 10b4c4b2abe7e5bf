/*
 * Builds the calendar exceptions list straight from rows made with the calendarrows helpers and
 * checks its labels, cards and layout by object name. Clock::setNow fixes today so each entry
 * falls on the upcoming or the past side, and cleanup resets the clock after every test.
 */
#include "../../core/models/calendar_rows.h"
#include "calendar_fixture.h"
#include "screens/shared/calendar/calendar_exceptions_view.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/premium_card.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace calendarrows;
using calendartest::labelTexts;

class CalendarExceptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tests fix the current time, so resetting here keeps one test's date out of the next.
    void cleanup() { Clock::reset(); }

    void emptyListShowsStripAndMessage() {
        const std::unique_ptr<QWidget> view(CalendarExceptionsView::buildExceptions({}));
        QCOMPARE(labelTexts(view.get(), u"infoStripText"_s),
                 QStringList{u"Elenco di chiusure per festività, uscite anticipate o orari ridotti che "
                             "sovrascrivono l'orario standard."_s});
        QCOMPARE(labelTexts(view.get(), u"noExceptionsLabel"_s),
                 QStringList{u"Nessuna eccezione in calendario."_s});
        // With no entries, no card is built at all; only the strip and the message appear.
        QVERIFY(view->findChildren<PremiumCard*>().isEmpty());
    }

    // Upcoming cards first under their heading, then the past ones, faded, under theirs with a gap.
    void upcomingThenFadedPast() {
        // At 18:00 on 7 January, the entry dated today still counts as upcoming, while 6 January
        // is already past.
        Clock::setNow(QDateTime(QDate(2025, 1, 7), QTime(18, 0)));
        const std::unique_ptr<QWidget> view(CalendarExceptionsView::buildExceptions(
            {closure(u"old"_s, u"2024-11-01"_s, u"Ognissanti"_s),
             closure(u"n1"_s, u"2024-12-23"_s, u"Vacanze di Natale"_s),
             closure(u"n2"_s, u"2024-12-24"_s, u" vacanze DI natale"_s),
             closure(u"n3"_s, u"2024-12-25"_s, u"VACANZE DI NATALE"_s),
             closure(u"later"_s, u"2025-03-03"_s, u"Carnevale"_s),
             closure(u"yday"_s, u"2025-01-06"_s, u"Epifania"_s),
             exception(u"today"_s, u"2025-01-07"_s, CalendarEventType::earlyDismissal,
                       u"Uscita anticipata"_s)}));

        QCOMPARE(labelTexts(view.get(), u"upcomingHeading"_s), QStringList{u"Prossime Eccezioni"_s});
        // Upcoming entries run earliest first (today, then 3 March) and past ones latest first (6
        // January, Christmas, 1 November). The three Christmas closures, whose titles differ only
        // by case and a leading space, become one card.
        QCOMPARE(labelTexts(view.get(), u"eventTitleLabel"_s),
                 (QStringList{u"Uscita anticipata"_s, u"Carnevale"_s, u"Epifania"_s, u"Vacanze di Natale"_s,
                              u"Ognissanti"_s}));
        // Index 3 is the merged Christmas card, dated from its first to its last day.
        QCOMPARE(labelTexts(view.get(), u"eventDateLabel"_s).at(3), u"Dal 23 dic 2024 al 25 dic 2024"_s);

        const auto cards = view->findChildren<PremiumCard*>(u"calendarEventCard"_s);
        QCOMPARE(cards.size(), 5);
        for (int i = 0; i < cards.size(); ++i) {
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(cards.at(i)->graphicsEffect());
            // Cards come back in creation order, so the first two are upcoming and unfaded, and
            // the three past ones carry a 0.7 opacity effect.
            QCOMPARE(fade != nullptr, i >= 2);
            if (fade) QCOMPARE(fade->opacity(), 0.7);
        }
        auto* past = view->findChild<QLabel*>(u"pastHeading"_s);
        QVERIFY(past);
        QCOMPARE(past->text(), u"Cronologia eventi passati"_s);
        // The 24-pixel top margin is the gap between the upcoming group and the past group.
        QCOMPARE(past->contentsMargins().top(), 24);
    }

    void onlyPastStartsWithItsHeading() {
        Clock::setNow(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        const std::unique_ptr<QWidget> view(
            CalendarExceptionsView::buildExceptions({closure(u"a"_s, u"2025-03-09"_s, u"Chiusura"_s)}));
        QVERIFY(!view->findChild<QLabel*>(u"upcomingHeading"_s));
        auto* past = view->findChild<QLabel*>(u"pastHeading"_s);
        QVERIFY(past);
        // With no upcoming group there is no gap to leave, so the margin is 0 and the past heading
        // is the list's first item.
        QCOMPARE(past->contentsMargins().top(), 0);
        auto* list = view->findChild<QWidget*>(u"exceptionsList"_s);
        QCOMPARE(list->layout()->itemAt(0)->widget(), past);
    }
};

PIMBROOK_TEST_CLASS(CalendarExceptionsTest)
#include "test_calendar_exceptions.moc"
