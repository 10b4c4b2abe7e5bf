#pragma once

// The educator's agenda of parents' meeting requests ("/educator/appointments"): every request of the
// school in three tabs (waiting, confirmed, rejected; a canceled request is in none). A waiting request is
// confirmed with a day and a time or rejected with a reason; a confirmed meeting is cancelled with a
// reason. A refused write is said and the list reloaded, so the card shows the request as it is stored.

#include "models/appointment_request.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class CountTabBar;
class QStackedWidget;

class EducatorAppointmentsScreen : public QWidget {
    Q_OBJECT

public:
    explicit EducatorAppointmentsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    // Null until the requests are shown.
    CountTabBar* tabBar() const;

    // "Conferma": asks for the day and the time, then confirms.
    QCoro::Task<> confirmRequest(AppointmentRequest request);
    // "Rifiuta" on a waiting request, "Annulla Colloquio" on a confirmed one: asks for the reason first.
    QCoro::Task<> declineRequest(AppointmentRequest request);

private:
    QWidget* build(const QList<AppointmentRequest>& requests, QWidget* shown);
    // One tab's page: its list, or its note while it has no requests.
    void addRequestPage(QStackedWidget* pages, bool isPending);
    QWidget* requestCard(const AppointmentRequest& request, bool isPending);
    // Writes the change and reloads the list whatever the answer; false (and said) when refused.
    QCoro::Task<bool> writeStatus(AppointmentRequest request, AppointmentStatus status,
                                  std::optional<QDateTime> meeting, std::optional<QString> reason);

    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    int m_tab = 0;
    QList<QPointer<SearchableList<AppointmentRequest>>> m_lists; // one per tab, kept across reloads
};
