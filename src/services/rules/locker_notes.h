#pragma once

// A child's locker notes: the requests to the family to bring something (nappies, a bib). The family marks
// a note as brought from the parents' home; the educator then confirms it, which is final.

#include "models/locker_note.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace locker {

enum class NoteState { open, brought, resolved };

// Resolved wins over brought: a confirmed note stays confirmed whatever the family's flag says.
NoteState stateOf(const LockerNote& note);

// The notes of one child out of the school's list, the latest added first (equal moments keep their order).
QList<LockerNote> notesOfChild(const QList<LockerNote>& schoolNotes, const QString& childId);

// When the note was added, in local time with Italian month abbreviations ("05 mar 08:15").
QString addedText(const LockerNote& note);

// A new open note about one child, dated `now`, id "lock_" + milliseconds; none when the text is blank.
std::optional<LockerNote> newNote(const QString& text, const QString& childId, const QString& educatorId,
                                  const QDateTime& now);

} // namespace locker
