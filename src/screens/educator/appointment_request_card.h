#pragma once

// One parent's meeting request on the educator's agenda: who asks, about which child, why, the reason of
// a rejection or cancellation, the meeting time once fixed, and the actions of the request's tab.

#include "models/appointment_request.h"
#include "widgets/premium_card.h"

class QPushButton;

class AppointmentRequestCard : public PremiumCard {
    Q_OBJECT

public:
    enum class Actions { none, answer, cancel }; // "Rifiuta"/"Conferma", "Annulla Colloquio"

    AppointmentRequestCard(const AppointmentRequest& request, Actions actions, QWidget* parent = nullptr);

    const AppointmentRequest& request() const { return m_request; }
    // Null where the card has no such action.
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* rejectButton() const { return m_reject; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    AppointmentRequest m_request;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_reject = nullptr;
    QPushButton* m_cancel = nullptr;
};
