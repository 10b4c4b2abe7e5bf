#pragma once

// One meeting request as a card, on either side of it. The educator's agenda shows who asks, about which
// child and why, with the tab's actions ("Rifiuta"/"Conferma", "Annulla Colloquio"); the parent's list
// shows the educator asked, with "SALVA NEL CALENDARIO" once a time is fixed and "Annulla Colloquio" while
// the request is waiting or confirmed. Both show the state, the reason of a rejection or cancellation and
// the meeting time.

#include "models/appointment_request.h"
#include "widgets/premium_card.h"

class QPushButton;
class QVBoxLayout;

class MeetingRequestCard : public PremiumCard {
    Q_OBJECT

public:
    enum class EducatorActions { none, answer, cancel };

    static MeetingRequestCard* forEducator(const AppointmentRequest& request, EducatorActions actions,
                                           QWidget* parent = nullptr);
    static MeetingRequestCard* forParent(const AppointmentRequest& request, QWidget* parent = nullptr);

    const AppointmentRequest& request() const { return m_request; }
    // Null where the card does not offer it.
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* rejectButton() const { return m_reject; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* calendarButton() const { return m_calendar; }

private:
    MeetingRequestCard(const AppointmentRequest& request, const QString& objectName, QWidget* parent);

    void addEducatorContent(QVBoxLayout* column, EducatorActions actions);
    void addParentContent(QVBoxLayout* column);

    AppointmentRequest m_request;
    QWidget* m_content = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_reject = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_calendar = nullptr;
};
