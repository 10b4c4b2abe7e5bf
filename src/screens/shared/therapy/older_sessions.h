#pragma once

// The therapy history before the lists' own month: every session of an earlier month, answered or not,
// read a month at a time on request. The lists themselves hold the last month and every session still
// unanswered of this school year and the last.

#include "models/therapy_appointment.h"
#include "widgets/older_items.h"

class QWidget;

namespace state {
class ProviderContainer;
}

namespace therapy {

// Whose sessions: the school's (the administration) or those of the signed-in parent's children.
enum class SessionsOf { school, parent };

// Owned by `page`; read only when the page's button asks.
OlderItems<TherapyAppointment>* olderSessions(state::ProviderContainer& container, SessionsOf whose,
                                              QWidget* page);

// The list with the months read, latest first.
QList<TherapyAppointment> withOlderSessions(const OlderItems<TherapyAppointment>& older,
                                            const QList<TherapyAppointment>& list);

} // namespace therapy
