#pragma once

// A parent's meetings with the school ("/parent/appointments"): the therapy sessions of their children
// (those they head or guard) to answer, the card to ask an educator for a meeting, and their own requests
// with their states, to cancel with a reason. Opened for a child (the home's tab), the sessions and the
// requests are that child's only. A refused answer or cancellation is said and the list reloaded. The
// sessions are those of the last month and every one still unanswered of this school year and the last;
// earlier months are read one at a time on request. The section shows while the child has any session,
// even none recent: its button then reaches the earlier months.

#include "models/appointment_request.h"
#include "models/child_profile.h"
#include "models/therapy_appointment.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class MeetingRequestForm;

class ParentAppointmentsScreen : public QWidget {
    Q_OBJECT

public:
    ParentAppointmentsScreen(const ScreenContext& context, std::optional<ChildProfile> child,
                             QWidget* parent = nullptr);

    const std::optional<ChildProfile>& child() const { return m_child; }
    MeetingRequestForm* requestForm() const { return m_form; }
    AsyncBody* therapyBody() const { return m_therapies; }
    AsyncBody* requestBody() const { return m_requests; }

    // "Annulla Colloquio": asks for the reason, then cancels.
    QCoro::Task<> cancelRequest(AppointmentRequest request);
    // "Conferma Presenza" (present) and "Segnala Assenza" (absent).
    QCoro::Task<> answerTherapy(QString sessionId, TherapyStatus status);

private:
    QWidget* buildTherapies(const QList<TherapyAppointment>& sessions, QWidget* shown);
    QWidget* sessionCard(const TherapyAppointment& session);
    QWidget* buildRequests(const QList<AppointmentRequest>& requests, QWidget* shown);
    QWidget* requestCard(const AppointmentRequest& request);

    ScreenContext m_context;
    std::optional<ChildProfile> m_child;
    MeetingRequestForm* m_form = nullptr;
    AsyncBody* m_therapies = nullptr;
    AsyncBody* m_requests = nullptr;
    OlderItems<TherapyAppointment>* m_olderSessions = nullptr;
    // The reason typed for a cancellation that was refused, by request: the next try opens with it.
    QHash<QString, QString> m_refusedReasons;
    bool m_earlierAsked = false;
    bool m_earlierSessions = false; // a session before the list's first day
    // Kept across reloads.
    QPointer<SearchableList<TherapyAppointment>> m_sessionList;
    QPointer<SearchableList<AppointmentRequest>> m_requestList;
};
