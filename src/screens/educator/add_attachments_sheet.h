#pragma once

// "Aggiungi Allegati": more photos and videos for an activity already in the diary. The button works
// once at least one file is listed; the save uploads them under the entry's id and adds those that
// arrived after the entry's own. Stored: the child's diary reloads, `appended` runs (the page reads
// again a day it read for itself), the sheet closes and the page says so. Nothing arrived: nothing is
// written, the sheet stays open and the page says how many files did not arrive.

#include "models/daily_event.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class ActivityMediaPicker;
class ProgressButton;

class AddAttachmentsSheet : public QWidget {
    Q_OBJECT

public:
    // True once the files are added.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    AddAttachmentsSheet(const ScreenContext& context, QWidget* page, const DailyEvent& entry,
                        std::function<void()> appended = {}, QWidget* parent = nullptr);

    ActivityMediaPicker* media() const { return m_media; }
    ProgressButton* addButton() const { return m_add; }

    // "Aggiungi Allegati".
    QCoro::Task<> add();

private:
    void updateButton();

    ScreenContext m_context;
    QPointer<QWidget> m_page;
    DailyEvent m_entry;
    std::function<void()> m_appended;
    ActivityMediaPicker* m_media = nullptr;
    ProgressButton* m_add = nullptr;
};
