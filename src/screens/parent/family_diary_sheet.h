#pragma once

// The families' diary sheet for one child: what the educators recorded on the selected day (meals, naps,
// changes, activities with their photos and videos, notes), newest first; attendance has its own page and
// is left out. The child's diary list holds from the first day of the previous month to a year ahead; a day
// outside it is read for itself. A tap on a meal, nap, change or activity releases its emojis.

#include "models/child_profile.h"
#include "models/daily_event.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

class DaySwitchRow;
class DiaryEntryCard;
class QLabel;
class QVBoxLayout;

class FamilyDiarySheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.85}; }

    FamilyDiarySheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent = nullptr);

    DaySwitchRow* dayRow() const { return m_dayRow; }
    QList<DiaryEntryCard*> cards() const;
    bool isEmptyShown() const;

    // The day's entries as the sheet shows them: the child's, not attendance, on that local day, newest
    // first (equal moments keep the list's order).
    static QList<DailyEvent> entriesOfDay(const QList<DailyEvent>& entries, const QString& childId,
                                          QDate day);

private:
    void setEntries(const QList<DailyEvent>& entries);
    void refresh();
    void readDayIfNeeded();
    QCoro::Task<> readDay(QDate day);
    DiaryEntryCard* card(const DailyEvent& entry);
    void celebrate(const DailyEvent& entry);
    QCoro::Task<> openGallery(QList<MediaAsset> assets);

    ScreenContext m_context;
    ChildProfile m_child;
    QList<DailyEvent> m_entries;
    std::optional<std::pair<QDate, QList<DailyEvent>>> m_read; // a day outside the list, as read

    DaySwitchRow* m_dayRow = nullptr;
    SearchableList<DailyEvent>* m_list = nullptr;
    QLabel* m_empty = nullptr;
};
