// A child's locker notes: the state read from the two flags, the child's list out of the school's, the
// date line and the columns of a new note.

#include "record_ids.h"
#include "services/rules/locker_notes.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::idsOf;

// Registers NoteState with QMetaType so it can be a QTest data column.
Q_DECLARE_METATYPE(locker::NoteState)

namespace locker {
// QTest looks up this overload by argument-dependent lookup to print NoteState values in failure
// messages. The result is allocated with qstrdup because QTest frees it with delete[].
char* toString(NoteState state) {
    switch (state) {
    case NoteState::open:
        return qstrdup("open");
    case NoteState::brought:
        return qstrdup("brought");
    case NoteState::resolved:
        return qstrdup("resolved");
    }
    // Reached only for a value that matches none of the three enumerators.
    return qstrdup("?");
}
} // namespace locker

namespace {

// Fixed educator and note text. The brought and resolved flags keep LockerNote's defaults, which
// the tests set explicitly where they matter.
LockerNote note(const QString& id, const QString& child, const QDateTime& added) {
    LockerNote n;
    n.id = id;
    n.childId = child;
    n.educatorId = u"edu_1"_s;
    n.note = u"Pannolini"_s;
    n.dateAdded = added;
    return n;
}

// Builds a moment on the given day of one fixed month, with the time parsed as "HH:mm".
QDateTime noteTime(int day, const QString& time) {
    return QDateTime(QDate(2025, 3, day), QTime::fromString(time, u"HH:mm"_s));
}

} // namespace

class LockerNotesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateFromTheFlags_data() {
        QTest::addColumn<bool>("brought");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<locker::NoteState>("state");
        QTest::newRow("new note") << false << false << locker::NoteState::open;
        QTest::newRow("brought by the family") << true << false << locker::NoteState::brought;
        QTest::newRow("brought and confirmed") << true << true << locker::NoteState::resolved;
        // Confirmed by the educator without the family's mark: still final.
        QTest::newRow("confirmed only") << false << true << locker::NoteState::resolved;
    }
    // The resolved flag alone decides resolved. Only when it is false does the brought flag choose
    // between brought and open.
    void stateFromTheFlags() {
        QFETCH(bool, brought);
        QFETCH(bool, resolved);
        QFETCH(locker::NoteState, state);
        LockerNote n = note(u"n"_s, u"anna"_s, noteTime(5, u"08:00"_s));
        n.isBroughtByParent = brought;
        n.isResolved = resolved;
        QCOMPARE(locker::stateOf(n), state);
    }

    // Rows test that only the tested child's notes are kept, newest first, and that notes at the
    // same moment keep their order.
    void notesOfOneChild_data() {
        QTest::addColumn<QList<LockerNote>>("school");
        QTest::addColumn<QStringList>("ids");
        const auto a1 = note(u"a1"_s, u"anna"_s, noteTime(3, u"08:00"_s));
        const auto a2 = note(u"a2"_s, u"anna"_s, noteTime(5, u"09:30"_s));
        const auto a3 = note(u"a3"_s, u"anna"_s, noteTime(5, u"09:31"_s));
        const auto b1 = note(u"b1"_s, u"bruno"_s, noteTime(6, u"08:00"_s));
        // Same moment as a2, so it shows how ties are ordered.
        const auto tie = note(u"tie"_s, u"anna"_s, noteTime(5, u"09:30"_s));

        QTest::newRow("empty school list") << QList<LockerNote>{} << QStringList{};
        QTest::newRow("only another child's notes") << QList<LockerNote>{b1} << QStringList{};
        // The other child's note is dropped, and the rest come out newest first, which here
        // matches the input order.
        QTest::newRow("another child's notes are left out")
            << QList<LockerNote>{b1, a2, a1} << QStringList{u"a2"_s, u"a1"_s};
        QTest::newRow("listed oldest first: shown newest first")
            << QList<LockerNote>{a1, a2, a3} << QStringList{u"a3"_s, u"a2"_s, u"a1"_s};
        QTest::newRow("a minute apart") << QList<LockerNote>{a2, a3} << QStringList{u"a3"_s, u"a2"_s};
        // tie is listed before a2 at the same moment and stays before it, so the descending sort
        // on dateAdded is stable.
        QTest::newRow("same moment keeps the list's order")
            << QList<LockerNote>{tie, a1, a2} << QStringList{u"tie"_s, u"a2"_s, u"a1"_s};
    }
    void notesOfOneChild() {
        QFETCH(QList<LockerNote>, school);
        QFETCH(QStringList, ids);
        // idsOf reduces the notes to their ids, so a row fails if any membership or order is
        // wrong.
        QCOMPARE(idsOf(locker::notesOfChild(school, u"anna"_s)), ids);
    }

    // The day and the time are zero-padded to two digits, and the month is an Italian three-letter
    // abbreviation in lower case.
    void dateLineHasItalianMonths_data() {
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<QString>("text");
        QTest::newRow("january, single digits padded")
            << QDateTime(QDate(2025, 1, 7), QTime(8, 5)) << u"07 gen 08:05"_s;
        QTest::newRow("may") << QDateTime(QDate(2025, 5, 31), QTime(13, 0)) << u"31 mag 13:00"_s;
        QTest::newRow("june") << QDateTime(QDate(2025, 6, 2), QTime(9, 45)) << u"02 giu 09:45"_s;
        QTest::newRow("december, last minute")
            << QDateTime(QDate(2025, 12, 24), QTime(23, 59)) << u"24 dic 23:59"_s;
    }
    void dateLineHasItalianMonths() {
        QFETCH(QDateTime, added);
        QFETCH(QString, text);
        QCOMPARE(locker::addedText(note(u"n"_s, u"anna"_s, added)), text);
    }

    // Only leading and trailing whitespace, including line breaks, is trimmed; inner spaces and
    // line breaks stay as typed.
    void newNoteColumns_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // null: no note
        QTest::newRow("plain") << u"Pannolini"_s << u"Pannolini"_s;
        QTest::newRow("spaces around") << u"  Bavaglino  "_s << u"Bavaglino"_s;
        QTest::newRow("line breaks around") << u"\nCrema\n\n"_s << u"Crema"_s;
        QTest::newRow("inner spaces and lines kept")
            << u" Body  di ricambio\ne calze "_s << u"Body  di ricambio\ne calze"_s;
        // A null input and an input that is only whitespace both produce no note at all.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only spaces") << u"    "_s << QString();
        QTest::newRow("only tabs and line breaks") << u"\t\n \r\n"_s << QString();
    }
    void newNoteColumns() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The milliseconds are part of this moment, so the id uses the full millisecond epoch
        // value and not just seconds.
        const QDateTime now(QDate(2025, 3, 5), QTime(10, 15, 30, 250));
        const auto made = locker::newNote(typed, u"anna"_s, u"edu_1"_s, now);
        // A null expected text marks the rows where newNote must return nothing.
        if (stored.isNull()) {
            QVERIFY(!made);
            return;
        }
        QVERIFY(made);
        // The id is "lock_" followed by the millisecond epoch value of the moment passed in.
        QCOMPARE(made->id, u"lock_"_s + QString::number(now.toMSecsSinceEpoch()));
        QCOMPARE(made->note, stored);
        QCOMPARE(made->childId, u"anna"_s);
        QCOMPARE(made->educatorId, u"edu_1"_s);
        QCOMPARE(made->dateAdded, now);
        // A new note starts open, with both flags false.
        QCOMPARE(locker::stateOf(*made), locker::NoteState::open);
        QVERIFY(!made->isBroughtByParent);
        QVERIFY(!made->isResolved);
    }
};

PIMBROOK_TEST_CLASS(LockerNotesTest)
#include "test_locker_notes.moc"
