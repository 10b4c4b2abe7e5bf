#pragma once

// One note of a child's locker: the backpack mark, the text and when it was added, and at the right what the
// educator may still do with it: confirm a note the family has brought, delete one still open.

#include "models/locker_note.h"
#include "widgets/list_tile.h"

class ProgressButton;
class QToolButton;

class LockerNoteCard : public ListTile {
    Q_OBJECT

public:
    explicit LockerNoteCard(const LockerNote& note, QWidget* parent = nullptr);

    const LockerNote& note() const { return m_note; }
    // "CONFERMA": only on a brought note.
    ProgressButton* confirmButton() const { return m_confirm; }
    // Only on an open note.
    QToolButton* deleteButton() const { return m_delete; }

private:
    LockerNote m_note;
    ProgressButton* m_confirm = nullptr;
    QToolButton* m_delete = nullptr;
};
