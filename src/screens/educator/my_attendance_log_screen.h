#pragma once

// The signed-in educator's own clock records ("/educator/my_attendance"), newest first, read only. The
// records stay loaded for the whole run: the periodic refresh does not reload them.

#include "models/attendance_record.h"
#include "widgets/screen_context.h"

#include <QWidget>

class AsyncBody;
class PageBar;

class MyAttendanceLogScreen : public QWidget {
    Q_OBJECT

public:
    explicit MyAttendanceLogScreen(const ScreenContext& context, QWidget* parent = nullptr);

    PageBar* bar() const { return m_bar; }
    AsyncBody* body() const { return m_body; }

    // Newest first.
    static QList<AttendanceRecord> newestFirst(QList<AttendanceRecord> records);

private:
    QWidget* build(const std::optional<QList<AttendanceRecord>>& records);
    QWidget* buildRecords(const QList<AttendanceRecord>& records);

    PageBar* m_bar = nullptr;
    AsyncBody* m_body = nullptr;
};
