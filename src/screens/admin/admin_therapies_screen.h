#pragma once

// The administrator's therapy sessions ("/admin/therapies", "Gestione Terapie"): the card that schedules a
// session for a child whose profile asks for therapy, and the school's sessions, latest first: those of
// the last month and every one still unanswered of this school year and the last, earlier months on
// request, their rows made as they scroll into view. A session still scheduled can be deleted after a
// question; one the parents answered stays as it is.

#include "models/therapy_appointment.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>

class AsyncBody;
class TherapyScheduleForm;

class AdminTherapiesScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminTherapiesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    TherapyScheduleForm* scheduleForm() const { return m_form; }
    AsyncBody* historyBody() const { return m_history; }

    // The delete button of a scheduled session: asks first.
    QCoro::Task<> deleteSession(QString sessionId);

private:
    QWidget* buildHistory(const QList<TherapyAppointment>& sessions);
    QWidget* historyRow(const TherapyAppointment& session);

    ScreenContext m_context;
    TherapyScheduleForm* m_form = nullptr;
    AsyncBody* m_history = nullptr;
    OlderItems<TherapyAppointment>* m_older = nullptr;
};
