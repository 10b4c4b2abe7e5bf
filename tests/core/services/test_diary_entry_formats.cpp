// The texts the child page writes into a diary entry, which every other reader shows back: the meal, the
// nap's start and end with its duration, the bathroom, the presence titles, and which start a nap's end
// replaces.

#include "services/rules/diary_entry_formats.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The day every case below counts as today; the meal and nap moments are built on it.
const QDate today(2025, 3, 5);

// Builds a diary entry for child k1 titled Ninna. The type defaults to sleep, so a case can swap
// in another kind and check that only sleep entries count.
DailyEvent sleepEntry(const QString& id, const QDateTime& moment, const QString& description,
                      EventType type = EventType::sleep) {
    DailyEvent entry;
    entry.id = id;
    entry.date = moment;
    entry.type = type;
    entry.title = u"Ninna"_s;
    entry.description = description;
    entry.childId = u"k1"_s;
    return entry;
}

} // namespace

class DiaryEntryFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each phase carries a value from 0 to 3, shown as Niente, Poco, Metà and Tutto. The phases
    // come out in the fixed order Colazione, Primo, Secondo, Contorno, Pane, Frutta/Dessert,
    // joined by ' • ', whatever order the list gives them in.
    void mealDescription_data() {
        QTest::addColumn<diaryEntry::MealPhases>("phases");
        QTest::addColumn<QString>("expected");
        QTest::newRow("told in the fixed order, not the order tapped")
            << diaryEntry::MealPhases{{u"Primo"_s, 3}, {u"Colazione"_s, 1}}
            << u"Colazione: Poco • Primo: Tutto"_s;
        QTest::newRow("every phase and label")
            << diaryEntry::MealPhases{{u"Frutta/Dessert"_s, 3}, {u"Pane"_s, 2},  {u"Contorno"_s, 1},
                                      {u"Secondo"_s, 0},        {u"Primo"_s, 2}, {u"Colazione"_s, 3}}
            << u"Colazione: Tutto • Primo: Metà • Secondo: Niente • Contorno: Poco • Pane: Metà • "
               "Frutta/Dessert: Tutto"_s;
        QTest::newRow("nothing chosen") << diaryEntry::MealPhases{} << QString();
        // Merenda is not a known phase, and 4 and -1 fall outside 0 to 3, so of the four pairs
        // only Primo with 0 is written.
        QTest::newRow("unknown phase and value out of range left out")
            << diaryEntry::MealPhases{{u"Merenda"_s, 2}, {u"Pane"_s, 4}, {u"Secondo"_s, -1}, {u"Primo"_s, 0}}
            << u"Primo: Niente"_s;
    }
    void mealDescription() {
        QFETCH(diaryEntry::MealPhases, phases);
        QFETCH(QString, expected);
        QCOMPARE(diaryEntry::mealDescription(phases), expected);
    }

    void mealEntryCarriesTheChildInItsId() {
        const QDateTime now(today, QTime(12, 30));
        const DailyEvent meal = diaryEntry::newMealEntry({{u"Primo"_s, 3}}, u"child_anna"_s, u"edu1"_s, now);
        // The id joins evt_, the moment in milliseconds since the epoch and the child id, so meals
        // saved for two children in the same millisecond still get distinct ids.
        QCOMPARE(meal.id, u"evt_"_s + QString::number(now.toMSecsSinceEpoch()) + u"_child_anna"_s);
        QCOMPARE(meal.type, EventType::meal);
        QCOMPARE(meal.title, u"Pappa"_s);
        QCOMPARE(meal.description, u"Primo: Tutto"_s);
        QCOMPARE(meal.date, now);
        QVERIFY(!meal.rating);
        QVERIFY(meal.mediaAssets.isEmpty());
    }

    // The start is text and is read as hours:minutes, then echoed exactly as typed. The duration
    // is end minus start in minutes. It is written as N ore and M min joined by ' e ', with either
    // part dropped when zero. When the difference is zero or negative it reads meno di 1 min.
    void napEnd_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("expected");
        // 09:30 to 11:45 is 135 minutes, so 2 ore and 15 min; a single hour still says ore.
        QTest::newRow("hours and minutes")
            << u"09:30"_s << QTime(11, 45) << u"Dalle 09:30 alle 11:45 (Durata: 2 ore e 15 min)"_s;
        QTest::newRow("whole hour drops the trailing e")
            << u"10:00"_s << QTime(11, 0) << u"Dalle 10:00 alle 11:00 (Durata: 1 ore)"_s;
        QTest::newRow("minutes only")
            << u"12:10"_s << QTime(12, 50) << u"Dalle 12:10 alle 12:50 (Durata: 40 min)"_s;
        QTest::newRow("same minute") << u"12:10"_s << QTime(12, 10)
                                     << u"Dalle 12:10 alle 12:10 (Durata: meno di 1 min)"_s;
        QTest::newRow("end before start")
            << u"13:00"_s << QTime(12, 15) << u"Dalle 13:00 alle 12:15 (Durata: meno di 1 min)"_s;
        // A start that does not split into exactly two parts counts as 00:00. So mezzogiorno to
        // 00:45 gives 45 min, and 09:30:00 to 01:05 gives 65 minutes, 1 ore e 5 min.
        QTest::newRow("unreadable start pairs as midnight")
            << u"mezzogiorno"_s << QTime(0, 45) << u"Dalle mezzogiorno alle 00:45 (Durata: 45 min)"_s;
        QTest::newRow("three parts read as midnight")
            << u"09:30:00"_s << QTime(1, 5) << u"Dalle 09:30:00 alle 01:05 (Durata: 1 ore e 5 min)"_s;
        // Only the unreadable part counts as zero. 09:xx is 09:00, 90 minutes before 10:30, while
        // ab:30 is 00:30, 30 minutes before 01:00.
        QTest::newRow("unreadable minute counts 0")
            << u"09:xx"_s << QTime(10, 30) << u"Dalle 09:xx alle 10:30 (Durata: 1 ore e 30 min)"_s;
        QTest::newRow("unreadable hour counts 0")
            << u"ab:30"_s << QTime(1, 0) << u"Dalle ab:30 alle 01:00 (Durata: 30 min)"_s;
        // Blanks and single digits still read as numbers: ' 9:5' is 09:05, 65 minutes before
        // 10:10.
        QTest::newRow("single digits and spaces")
            << u" 9:5"_s << QTime(10, 10) << u"Dalle  9:5 alle 10:10 (Durata: 1 ore e 5 min)"_s;
    }
    void napEnd() {
        QFETCH(QString, start);
        QFETCH(QTime, end);
        QFETCH(QString, expected);
        QCOMPARE(diaryEntry::napEndDescription(start, end), expected);
    }

    // The texts are computed here in the data function, so fixedTexts only compares each finished
    // string with the expected one.
    void fixedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nap start") << diaryEntry::napStartDescription(QTime(9, 5))
                                   << u"Iniziata alle 09:05"_s;
        // napStartText gives back the HH:mm time from a start description in the form
        // napStartDescription writes.
        QTest::newRow("start text back")
            << diaryEntry::napStartText(sleepEntry(u"s"_s, {}, u"Iniziata alle 09:05"_s)) << u"09:05"_s;
        QTest::newRow("woke up") << diaryEntry::wokeUpDescription(QTime(15, 0)) << u"Sveglio/a alle 15:00"_s;
        QTest::newRow("bathroom, first choices")
            << diaryEntry::bathroomDescription(u"Normale"_s, u"Regolare"_s)
            << u"Fatta (Quantità: Normale, Tipologia: Regolare)"_s;
        QTest::newRow("bathroom, other choices")
            << diaryEntry::bathroomDescription(u"Abbondante"_s, u"Non regolare"_s)
            << u"Fatta (Quantità: Abbondante, Tipologia: Non regolare)"_s;
        QTest::newRow("presence in") << diaryEntry::presenceTitle(true) << u"Ingresso registrato (Manuale)"_s;
        QTest::newRow("presence out") << diaryEntry::presenceTitle(false) << u"Uscita registrata (Manuale)"_s;
        QTest::newRow("presence text")
            << diaryEntry::presenceDescription() << u"Registrata presenza manualmente"_s;
        // 4 lies outside the rating scale, so its label is an empty string rather than any meal
        // label.
        QTest::newRow("rating outside the scale") << diaryEntry::mealRatingLabel(4) << QString();
    }
    void fixedTexts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // todaysNapStart looks for sleep entries dated today whose description is a nap start and
    // returns the latest. The rows check which entry's id comes back.
    void todaysNapStart_data() {
        QTest::addColumn<QList<DailyEvent>>("entries");
        QTest::addColumn<QString>("expected"); // the start's id; empty: none
        const QDateTime morning(today, QTime(9, 0));
        // Each start's description is built from its own time, in the same Iniziata alle HH:mm
        // form that napStartDescription produces.
        const auto start = [](const QString& id, const QDateTime& at) {
            return sleepEntry(id, at, u"Iniziata alle "_s + at.time().toString(u"HH:mm"_s));
        };
        QTest::newRow("empty diary") << QList<DailyEvent>{} << QString();
        QTest::newRow("newer of two starts, whatever the order")
            << QList<DailyEvent>{start(u"early"_s, morning), start(u"late"_s, morning.addSecs(3600))}
            << u"late"_s;
        // When two starts share a moment, the entry listed first wins.
        QTest::newRow("same moment: the one listed first")
            << QList<DailyEvent>{start(u"first"_s, morning), start(u"second"_s, morning)} << u"first"_s;
        QTest::newRow("yesterday's start is never paired")
            << QList<DailyEvent>{start(u"yesterday"_s, morning.addDays(-1))} << QString();
        // An end that already names its span (Dalle … alle …) and a wake-up text are both sleep
        // entries but not starts, so nothing is found.
        QTest::newRow("a paired end is no start")
            << QList<DailyEvent>{sleepEntry(u"paired"_s, morning,
                                            u"Dalle 08:00 alle 09:00 (Durata: 1 ore)"_s),
                                 sleepEntry(u"woke"_s, morning, u"Sveglio/a alle 09:00"_s)}
            << QString();
        QTest::newRow("another kind with the same words")
            << QList<DailyEvent>{sleepEntry(u"act"_s, morning, u"Iniziata alle 09:00"_s, EventType::activity)}
            << QString();
        // The same 09:00 held as a UTC time still counts as today, so the day of a start is judged
        // in local time.
        QTest::newRow("a start written in UTC that is today here")
            << QList<DailyEvent>{start(u"utc"_s, morning.toUTC())} << u"utc"_s;
    }
    void todaysNapStart() {
        QFETCH(QList<DailyEvent>, entries);
        QFETCH(QString, expected);
        const auto found = diaryEntry::todaysNapStart(entries, today);
        // A start that is not found compares as an empty id, matching the rows whose expected id
        // is empty.
        QCOMPARE(found ? found->id : QString(), expected);
    }
};

PIMBROOK_TEST_CLASS(DiaryEntryFormatsTest)
#include "test_diary_entry_formats.moc"
