// A child's age in months and how the child's page writes it: the title and the birth line.

#include "services/rules/child_birthday.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ChildAgeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Months are whole calendar months: a month counts only once its day of the month is reached,
    // so 16 April 2024 to 15 May 2025 is 12, not 13.
    void ageOnADay_data() {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("text");
        const QDate today(2025, 5, 15);
        // Twelve whole months read "1 anno" with no months part, and under twelve only months are
        // written.
        QTest::newRow("12 months to the day") << QDate(2024, 5, 15) << today << 12 << u"1 anno"_s;
        QTest::newRow("13 months") << QDate(2024, 4, 15) << today << 13 << u"1 anno e 1 mese"_s;
        QTest::newRow("a day short of 13 months") << QDate(2024, 4, 16) << today << 12 << u"1 anno"_s;
        QTest::newRow("2 months") << QDate(2025, 3, 10) << today << 2 << u"2 mesi"_s;
        QTest::newRow("1 month") << QDate(2025, 4, 15) << today << 1 << u"1 mese"_s;
        QTest::newRow("born earlier this month") << QDate(2025, 5, 2) << today << 0 << u"0 mesi"_s;
        QTest::newRow("born today") << today << today << 0 << u"0 mesi"_s;
        QTest::newRow("a day short of a year") << QDate(2024, 5, 16) << today << 11 << u"11 mesi"_s;
        QTest::newRow("years and months") << QDate(2022, 3, 1) << today << 38 << u"3 anni e 2 mesi"_s;
        QTest::newRow("whole years") << QDate(2023, 5, 15) << today << 24 << u"2 anni"_s;
        QTest::newRow("years and one month") << QDate(2021, 4, 1) << today << 49 << u"4 anni e 1 mese"_s;
        // 31 January to 29 February is 0, so a birth on a day the later month lacks does not
        // complete the month early.
        QTest::newRow("end of month birth, shorter month")
            << QDate(2024, 1, 31) << QDate(2024, 2, 29) << 0 << u"0 mesi"_s;
        QTest::newRow("across new year") << QDate(2024, 11, 20) << QDate(2025, 1, 20) << 2 << u"2 mesi"_s;
        // A birth date in the future gives a negative count, written as "-3 mesi".
        QTest::newRow("birth date to come") << QDate(2025, 8, 15) << today << -3 << u"-3 mesi"_s;
    }
    // The text comes from the row's months rather than from ageInMonths, so ageText is checked on
    // its own.
    void ageOnADay() {
        QFETCH(QDate, birth);
        QFETCH(QDate, today);
        QFETCH(int, months);
        QFETCH(QString, text);
        QCOMPARE(birthday::ageInMonths(birth, today), months);
        QCOMPARE(birthday::ageText(months), text);
    }

    void pageTitleAndBirthLine_data() {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        // Only "F" gives "Nata"; "M" and no gender both give "Nato", and the title is the same in
        // every row.
        QTest::newRow("girl") << u"F"_s << u"Lia Neri (3 anni e 2 mesi)"_s
                              << u"Nata il: 01/03/2022 (3 anni e 2 mesi)"_s;
        QTest::newRow("boy") << u"M"_s << u"Lia Neri (3 anni e 2 mesi)"_s
                             << u"Nato il: 01/03/2022 (3 anni e 2 mesi)"_s;
        QTest::newRow("no gender") << QString() << u"Lia Neri (3 anni e 2 mesi)"_s
                                   << u"Nato il: 01/03/2022 (3 anni e 2 mesi)"_s;
    }
    void pageTitleAndBirthLine() {
        QFETCH(QString, gender);
        QFETCH(QString, title);
        QFETCH(QString, line);
        ChildInfo info;
        info.firstName = u"Lia"_s;
        info.lastName = u"Neri"_s;
        info.dateOfBirth = QDateTime(QDate(2022, 3, 1), QTime(0, 0));
        // A null gender leaves info.gender unset instead of setting it to an empty string.
        if (!gender.isNull()) info.gender = gender;
        const QDate today(2025, 5, 15);
        QCOMPARE(birthday::titleWithAge(info, today), title);
        QCOMPARE(birthday::bornOnWithAgeText(info, today), line);
    }
};

PIMBROOK_TEST_CLASS(ChildAgeTest)
#include "test_child_age.moc"
