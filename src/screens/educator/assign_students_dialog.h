#pragma once

// The sheet in which an administrator picks, from the children register, the pupils of one class: the
// children without a class and those already in it, the latter ticked. Saving writes the class of every
// ticked child and takes the unticked pupils out; a failed write is reported and the children reload.

#include "models/child_profile.h"
#include "models/school_class.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AsyncBody;
class ProgressButton;

class AssignStudentsDialog : public QWidget {
    Q_OBJECT

public:
    // True once the writes have run (refused ones reported).
    using Result = bool;
    static BottomSheetOptions sheetOptions() {
        return {.isScrollControlled = true, .topRadius = 30, .heightFactor = 0.8};
    }

    AssignStudentsDialog(const ScreenContext& context, const SchoolClass& schoolClass,
                         QWidget* parent = nullptr);

    QSet<QString> selectedChildIds() const { return m_selected; }
    AsyncBody* body() const { return m_body; }
    ProgressButton* saveButton() const { return m_save; }

    // "Salva Assegnazioni": the writes, one after the other, then the children reload and the sheet closes.
    QCoro::Task<> save();

private:
    QWidget* buildList(const QList<ChildProfile>& children, QWidget* shown);

    ScreenContext m_context;
    SchoolClass m_class;
    QSet<QString> m_selected;
    bool m_preselected = false;
    // The list view and the children it shows.
    QPointer<SearchableList<ChildProfile>> m_list; // kept across reloads
    AsyncBody* m_body = nullptr;
    ProgressButton* m_save = nullptr;
};
