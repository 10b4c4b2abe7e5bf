#pragma once

// The signed-in educator's own clock records ("/educator/my_attendance"), newest first, read only: this
// month and the last (myEducatorAttendanceProvider), and an older month at a time on request, the month of
// the newest record before those shown. The records stay loaded for the whole run: the periodic refresh
// does not reload them.

#include "models/attendance_record.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class PageBar;
class QPushButton;

class MyAttendanceLogScreen : public QWidget {
    Q_OBJECT

public:
    static inline const QString olderText = QStringLiteral("Mostra il mese precedente");
    static inline const QString noOlderText = QStringLiteral("Non ci sono timbrature precedenti.");

    explicit MyAttendanceLogScreen(const ScreenContext& context, QWidget* parent = nullptr);

    PageBar* bar() const { return m_bar; }
    AsyncBody* body() const { return m_body; }
    // Under the records; null while there are none to show.
    QPushButton* olderButton() const { return m_older; }
    // The first day of the months shown.
    QDate shownFrom() const { return m_shownFrom; }

    // Newest first.
    static QList<AttendanceRecord> newestFirst(QList<AttendanceRecord> records);

    // The button's action: the month of the newest record before those shown, added under them.
    QCoro::Task<> showOlderMonth();

private:
    QWidget* build(const std::optional<QList<AttendanceRecord>>& records, QWidget* shown);
    QWidget* buildRecords();
    QList<AttendanceRecord> shownRecords() const;

    ScreenContext m_context;
    PageBar* m_bar = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<AttendanceRecord>> m_list; // kept across reloads
    QPointer<QPushButton> m_older;
    QList<AttendanceRecord> m_recent;  // the provider's: this month and the last
    QList<AttendanceRecord> m_earlier; // older months read on request
    QDate m_shownFrom;
};
