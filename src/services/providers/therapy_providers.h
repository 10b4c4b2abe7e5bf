#pragma once

// Therapy sessions and meeting requests of the signed-in user's school. Each waits for the profile
// (empty without one), is computed again when the profile or demo mode changes, and is dropped when
// nothing listens. None looks at the role: the two parent lists narrow by the user's id, the others
// give the whole school to whoever watches them. Sessions: every one nobody has marked yet, and the
// others from a month ago on; requests: every one still pending, and the others made or met from a month
// ago on (DateWindow::fromLastMonth).

#include "models/appointment_request.h"
#include "models/therapy_appointment.h"
#include "state/provider.h"

#include <QList>
#include <QString>

namespace services::detail {
QCoro::Task<QList<TherapyAppointment>> computeTherapyAppointments(state::Ref& ref);
QCoro::Task<QList<TherapyAppointment>> computeParentTherapies(state::Ref& ref);
QCoro::Task<QList<TherapyAppointment>> computeChildTherapies(state::Ref& ref, const QString& childId);
QCoro::Task<QList<AppointmentRequest>> computeAppointmentRequests(state::Ref& ref);
QCoro::Task<QList<AppointmentRequest>> computeParentAppointments(state::Ref& ref);
} // namespace services::detail

// Every session of the school, latest first; empty in demo mode.
inline const state::FutureProvider<QList<TherapyAppointment>> supabaseTherapyAppointmentsProvider{
    "supabaseTherapyAppointments", &services::detail::computeTherapyAppointments, state::autoDispose};

// The sessions of the children the user heads or guards, latest first; the demo sessions in demo mode.
inline const state::FutureProvider<QList<TherapyAppointment>> supabaseParentTherapiesProvider{
    "supabaseParentTherapies", &services::detail::computeParentTherapies, state::autoDispose};

// One child's sessions, latest first; empty in demo mode.
inline const state::FutureProviderFamily<QList<TherapyAppointment>, QString> supabaseChildTherapiesProvider{
    "supabaseChildTherapies", &services::detail::computeChildTherapies, state::autoDispose};

// Every meeting request of the school, whichever educator it names, newest first; empty in demo mode.
inline const state::FutureProvider<QList<AppointmentRequest>> supabaseAppointmentRequestsProvider{
    "supabaseAppointmentRequests", &services::detail::computeAppointmentRequests, state::autoDispose};

// The user's own meeting requests, newest first; the demo requests in demo mode.
inline const state::FutureProvider<QList<AppointmentRequest>> supabaseParentAppointmentsProvider{
    "supabaseParentAppointments", &services::detail::computeParentAppointments, state::autoDispose};
