#pragma once

// One therapy session of a parent's child: the child, the state, the day and time, the notes, and while
// the session is still scheduled the two answers "Conferma Presenza" and "Segnala Assenza".

#include "models/therapy_appointment.h"
#include "widgets/premium_card.h"

class QPushButton;

class TherapySessionCard : public PremiumCard {
    Q_OBJECT

public:
    explicit TherapySessionCard(const TherapyAppointment& session, QWidget* parent = nullptr);

    const TherapyAppointment& session() const { return m_session; }
    // Null once the session is answered.
    QPushButton* presentButton() const { return m_present; }
    QPushButton* absentButton() const { return m_absent; }
    // While an answer is being written the two buttons wait: one answer per tap.
    void setAnswering(bool answering);

private:
    TherapyAppointment m_session;
    QPushButton* m_present = nullptr;
    QPushButton* m_absent = nullptr;
};
