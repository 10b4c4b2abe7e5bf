/*
 * Works out a locker note's state from its two flags, picks one child's notes and orders them,
 * formats the time a note was added, and builds a new note from typed text.
 */
#include "services/rules/locker_notes.h"

#include "utils/italian_date.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace locker {

NoteState stateOf(const LockerNote& note) {
    if (note.isResolved) return NoteState::resolved;
    return note.isBroughtByParent ? NoteState::brought : NoteState::open;
}

QList<LockerNote> notesOfChild(const QList<LockerNote>& schoolNotes, const QString& childId) {
    QList<LockerNote> notes;
    for (const LockerNote& note : schoolNotes)
        if (note.childId == childId) notes.append(note);
    // Sorts by descending dateAdded. The stable sort keeps notes added at the same moment in the
    // school list's order.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const LockerNote& a, const LockerNote& b) { return a.dateAdded > b.dateAdded; });
    return notes;
}

QString addedText(const LockerNote& note) {
    return ItalianDate::format(note.dateAdded.toLocalTime(), u"dd MMM HH:mm"_s);
}

std::optional<LockerNote> newNote(const QString& text, const QString& childId, const QString& educatorId,
                                  const QDateTime& now) {
    const QString trimmed = text.trimmed();
    // Text made only of whitespace gives no note. The note stores the trimmed text.
    if (trimmed.isEmpty()) return std::nullopt;
    LockerNote note;
    note.id = u"lock_"_s + QString::number(now.toMSecsSinceEpoch());
    note.childId = childId;
    note.educatorId = educatorId;
    note.note = trimmed;
    note.dateAdded = now;
    return note;
}

} // namespace locker
