#pragma once

// The families' locker sheet for one child: what the school asked the family to bring, newest first, open
// and settled alike. "PORTATO" reports an open request as brought; it then waits, "In verifica", for the
// educator's check, after which it shows struck through with a green check. A list that cannot be read
// shows an error card with its retry, never "Tutto in ordine!".

#include "models/child_profile.h"
#include "models/locker_note.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class ListTile;
class QPushButton;
class QVBoxLayout;

class FamilyLockerSheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.85}; }

    FamilyLockerSheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    QList<ListTile*> rows() const;
    bool isEmptyShown() const;
    // "PORTATO" of the request with that id.
    QCoro::Task<> markBrought(QString noteId);

private:
    QWidget* build(const QList<LockerNote>& schoolNotes, QWidget* shown);
    ListTile* row(const LockerNote& note);

    ScreenContext m_context;
    ChildProfile m_child;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<LockerNote>> m_list; // kept across reloads
};
