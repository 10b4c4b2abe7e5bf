#pragma once

// "Diario di Bordo" of the child's page: the day switcher (a calendar day, one day per step, either way
// without limit), the lunch booked for that day and the day's entries, newest first. Attendance entries
// (presence, absence, early exit, late entry) belong to the register, not here. A tap on a meal, sleep
// or bathroom entry releases its emojis, a tap on an activity opens the sheet that adds photos and videos
// to it; a long press offers to delete the entry.
//
// The page's lists hold the recent days only (the child's diary from the start of last month, the
// school's bookings from today); a day outside them is read for itself when the switcher reaches it.

#include "models/daily_event.h"
#include "models/lunch_booking.h"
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

class ChildDiaryTimeline : public QWidget {
    Q_OBJECT

public:
    ChildDiaryTimeline(const ScreenContext& context, const QString& childId, QWidget* parent = nullptr);

    // The child's diary list (DateWindow::childList), newest first.
    void setEntries(const QList<DailyEvent>& entries);
    // The school's bookings of today and the year ahead; other days are read when shown.
    void setBookings(const QList<LunchBooking>& bookings);

    QDate selectedDay() const { return m_day; }
    void stepDay(int days);

    // "Diario di Bordo" and the switcher.
    QWidget* headerRow() const { return m_header; }
    QString dayText() const;
    bool isLunchShown() const;
    QList<DiaryEntryCard*> cards() const;

    // The selected day's entries as shown: the child's, minus the attendance kinds, in the list's order.
    static QList<DailyEvent> entriesOfDay(const QList<DailyEvent>& entries, QDate day);

private:
    void refresh();
    QList<DailyEvent> entriesOfSelectedDay() const;
    bool lunchBooked() const;
    DiaryEntryCard* card(const DailyEvent& entry);
    void act(const DailyEvent& entry);
    // Reads what the lists do not hold of the selected day.
    void readDayIfNeeded();
    // After a change to the selected day's entries: reads it again when it was read for itself.
    void readDayAgain();
    QCoro::Task<> readDay(QDate day, bool entries, bool bookings);
    QCoro::Task<> confirmDelete(DailyEvent entry);
    QCoro::Task<> openGallery(QList<MediaAsset> assets);

    ScreenContext m_context;
    QString m_childId;
    QDate m_day;
    QList<DailyEvent> m_entries;
    QList<LunchBooking> m_bookings;
    // What was read for a day outside the lists; a part left empty was not read (or could not be).
    struct DayRead {
        QDate day;
        std::optional<QList<DailyEvent>> entries;
        std::optional<QList<LunchBooking>> bookings;
    };
    std::optional<DayRead> m_read;

    QWidget* m_header = nullptr;
    DaySwitchRow* m_daySwitch = nullptr;
    QWidget* m_lunch = nullptr;
    QLabel* m_empty = nullptr;
    SearchableList<DailyEvent>* m_list = nullptr;
};
