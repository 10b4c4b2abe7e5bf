#pragma once

// The families' locker sheet for one child: what the school asked the family to bring, newest first, open
// and settled alike. "PORTATO" reports an open request as brought; it then waits, "In verifica", for the
// educator's check, after which it shows struck through with a green check.

#include "models/child_profile.h"
#include "models/locker_note.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class ListTile;
class QLabel;
class QPushButton;
class QVBoxLayout;

class FamilyLockerSheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.85}; }

    FamilyLockerSheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent = nullptr);

    QList<ListTile*> rows() const;
    bool isEmptyShown() const;
    // "PORTATO" of the request with that id.
    QCoro::Task<> markBrought(QString noteId);

private:
    void setNotes(const QList<LockerNote>& notes);
    ListTile* row(const LockerNote& note);

    ScreenContext m_context;
    ChildProfile m_child;
    SearchableList<LockerNote>* m_list = nullptr;
    QLabel* m_empty = nullptr;
};
