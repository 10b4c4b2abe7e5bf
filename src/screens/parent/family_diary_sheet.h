#pragma once

// The families' diary sheet for one child: what the educators recorded on the selected day (meals, naps,
// changes, activities with their photos and videos, notes), newest first; attendance has its own page and
// is left out. The child's diary list holds from the first day of the previous month to a year ahead; a day
// outside it is read for itself. While a list or a day is being read, and when it cannot be, the sheet shows
// progress or an error card with its retry, never a day without entries. A tap on a meal, nap, change or
// activity releases its emojis.

#include "models/child_profile.h"
#include "models/daily_event.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class DaySwitchRow;
class DiaryEntryCard;
class QVBoxLayout;

class FamilyDiarySheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.85}; }

    FamilyDiarySheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent = nullptr);

    DaySwitchRow* dayRow() const { return m_dayRow; }
    AsyncBody* body() const { return m_body; }
    QList<DiaryEntryCard*> cards() const;
    bool isEmptyShown() const;

    // The day's entries as the sheet shows them: the child's, not attendance, on that local day, newest
    // first (equal moments keep the list's order).
    static QList<DailyEvent> entriesOfDay(const QList<DailyEvent>& entries, const QString& childId,
                                          QDate day);

private:
    QWidget* build(const QList<DailyEvent>& childEntries, QWidget* shown);
    void readDayIfNeeded();
    QCoro::Task<> readDay(QDate day);
    DiaryEntryCard* card(const DailyEvent& entry);
    void celebrate(const DailyEvent& entry);
    QCoro::Task<> openGallery(QList<MediaAsset> assets);

    ScreenContext m_context;
    ChildProfile m_child;
    // A day outside the list, as read: no entries when the read failed.
    struct DayRead {
        QDate day;
        std::optional<QList<DailyEvent>> entries;
    };
    std::optional<DayRead> m_read;

    DaySwitchRow* m_dayRow = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<DailyEvent>> m_list; // kept across reloads
};
