#pragma once

// The sheet "Nuova Eccezione" of the administrator's calendar: a day or a run of days, the kind, the
// off-site switch of a special event, the reason and the times the kind uses, saved with "SALVA
// ECCEZIONI". Opened with an entry, it edits every row that entry stands for: the edited record goes onto
// the first row and the others are removed. A refused write is reported and the sheet stays open with
// its input; `written` runs after any write, also when the sheet was closed meanwhile.

#include "models/school_calendar_event.h"
#include "services/data/changed_columns_write.h"
#include "services/rules/group_consecutive_events.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ProgressButton;
class QComboBox;
class QLabel;
class QPushButton;
class TextField;
class ToggleSwitch;
template <typename Record> class FormFields;

class CalendarExceptionSheet : public QWidget {
    Q_OBJECT

public:
    // True once saved.
    using Result = bool;
    static BottomSheetOptions sheetOptions() {
        return {.isScrollControlled = true, .topRadius = 24, .heightFactor = 0.85};
    }

    CalendarExceptionSheet(const ScreenContext& context, QWidget* page,
                           std::optional<calendarView::CalendarRun> run, std::function<void()> written,
                           QWidget* parent = nullptr);
    ~CalendarExceptionSheet() override;

    // The span the date pickers offer: five years either side of today.
    static std::pair<QDate, QDate> pickerBounds(QDate today);

    QPushButton* dayButton() const { return m_day; }
    QPushButton* rangeButton() const { return m_range; }
    QComboBox* typeBox() const;
    ToggleSwitch* offsiteSwitch() const;
    QWidget* offsiteRow() const;
    TextField* descriptionField() const;
    QWidget* hoursSection() const { return m_hours; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* endButton() const { return m_end; }
    ProgressButton* saveButton() const { return m_save; }

    // The working record as it would be saved now (description as typed).
    SchoolCalendarEvent working() const;

    QCoro::Task<> pickDay();
    QCoro::Task<> pickRange();
    QCoro::Task<> pickTime(bool start);
    // "SALVA ECCEZIONI".
    QCoro::Task<> save();

private:
    void showState();

    ScreenContext m_context;
    QPointer<QWidget> m_page;
    std::optional<calendarView::CalendarRun> m_run;
    std::function<void()> m_written;
    // The run's first row as the sheet opened with it, kept while it is open (moved on by a conflict).
    OpenedColumns m_opened;
    // The id a new exception is saved under, made once: a save pressed again after "non risponde" is the
    // same row, stored once.
    QString m_newId;

    QDate m_date;
    std::optional<QDate> m_endDate;
    CalendarEventType m_kind = CalendarEventType::closure;
    std::optional<QTime> m_startTime;
    std::optional<QTime> m_endTime;

    QPushButton* m_day = nullptr;
    QPushButton* m_range = nullptr;
    std::unique_ptr<FormFields<SchoolCalendarEvent>> m_fields;
    QWidget* m_hours = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_end = nullptr;
    ProgressButton* m_save = nullptr;
};
