#pragma once

// The sheet in which the administrator adds children to one class: every child not in it (without a
// class or in another one), as the register held them when the sheet opened. The children are written
// one after the other in the order they were ticked; a refused write stops there, is shown, and the
// children reload so the pages show what the server holds.

#include "models/child_profile.h"
#include "models/school_class.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class ProgressButton;

class AddPupilsSheet : public QWidget {
    Q_OBJECT

public:
    // How many children were added.
    using Result = int;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.75}; }

    AddPupilsSheet(const ScreenContext& context, const SchoolClass& schoolClass, QWidget* parent = nullptr);

    // The ticked children's ids, in the order they were ticked.
    QStringList selectedIds() const { return m_selected; }
    ProgressButton* addButton() const { return m_add; }

    QCoro::Task<> add();

private:
    void toggle(const QString& childId, bool ticked);

    ScreenContext m_context;
    SchoolClass m_class;
    QStringList m_selected;
    ProgressButton* m_add = nullptr;
};
