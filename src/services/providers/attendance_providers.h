#pragma once

// Staff clock records and locker notes of the signed-in user's school.

#include "models/attendance_record.h"
#include "models/locker_note.h"
#include "state/provider.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace state {
class ProviderContainer;
}

namespace services::detail {
QCoro::Task<QList<AttendanceRecord>> computeAllEducatorAttendance(state::Ref& ref);
QCoro::Task<QList<AttendanceRecord>> computeDayEducatorAttendance(state::Ref& ref, const QDate& day);
QCoro::Task<QList<AttendanceRecord>> computeEducatorAttendance(state::Ref& ref, const QString& educatorId);
QCoro::Task<std::optional<QList<AttendanceRecord>>> computeMyEducatorAttendance(state::Ref& ref);
QCoro::Task<QList<LockerNote>> computeLockerNotes(state::Ref& ref);
QCoro::Task<QList<LockerNote>> computeChildLockerNotes(state::Ref& ref, const QString& childId);
} // namespace services::detail

// Every educator's clock records of today (DateWindow::schoolLists; none lie ahead), newest first: empty
// in demo mode and without a profile.
inline const state::FutureProvider<QList<AttendanceRecord>> supabaseAllEducatorAttendanceProvider{
    "supabaseAllEducatorAttendance", &services::detail::computeAllEducatorAttendance};

// Every educator's clock records of one day (DateWindow::day), newest first: for a page that shows a day
// before today. Empty in demo mode and without a profile; dropped when nothing listens.
inline const state::FutureProviderFamily<QList<AttendanceRecord>, QDate>
    supabaseDayEducatorAttendanceProvider{
        "supabaseDayEducatorAttendance", &services::detail::computeDayEducatorAttendance, state::autoDispose};

// One educator's clock records of this month and the last (DateWindow::fromLastMonthStart), newest
// first; no demo branch (demo mode reads the demo school). The application-wide refresh leaves it alone;
// an older month is read by the page that shows it.
inline const state::FutureProviderFamily<QList<AttendanceRecord>, QString> supabaseEducatorAttendanceProvider{
    "supabaseEducatorAttendance", &services::detail::computeEducatorAttendance};

// The signed-in educator's own clock records (that educator's entry of the family above): none without a
// profile. A page about "my records" reads this one instead of waiting for the profile itself.
inline const state::FutureProvider<std::optional<QList<AttendanceRecord>>> myEducatorAttendanceProvider{
    "myEducatorAttendance", &services::detail::computeMyEducatorAttendance};

// The school's locker notes, newest first: every note not resolved yet, and the resolved ones added from
// a month ago on (DateWindow::fromLastMonth). No demo branch. It does not wait for the profile: while
// there is none (still loading, or signed out) it is the empty list, and it reads once one arrives.
inline const state::FutureProvider<QList<LockerNote>> supabaseLockerNotesProvider{
    "supabaseLockerNotes", &services::detail::computeLockerNotes};

// One child's locker notes, kept as the school's list is (school + child on the backend), for a page
// about that child. Writers of locker notes invalidate the whole family along with the school's list.
inline const state::FutureProviderFamily<QList<LockerNote>, QString> supabaseChildLockerNotesProvider{
    "supabaseChildLockerNotes", &services::detail::computeChildLockerNotes};

// After a locker note was written: the school's list and every child's list read again.
void invalidateLockerNotes(state::ProviderContainer& container);
