#pragma once

// One of the parent's own meeting requests: the educator asked, its state, the parent's note, the reason
// of a cancellation or rejection, the meeting time once fixed (with "SALVA NEL CALENDARIO"), and
// "Annulla Colloquio" while the request is waiting or confirmed.

#include "models/appointment_request.h"
#include "widgets/premium_card.h"

class QPushButton;

class ParentRequestCard : public PremiumCard {
    Q_OBJECT

public:
    explicit ParentRequestCard(const AppointmentRequest& request, QWidget* parent = nullptr);

    const AppointmentRequest& request() const { return m_request; }
    // Null where the card does not offer it.
    QPushButton* calendarButton() const { return m_calendar; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    AppointmentRequest m_request;
    QPushButton* m_calendar = nullptr;
    QPushButton* m_cancel = nullptr;
};
