#pragma once

// The reads a page makes of a span older than its windowed list (OlderItems, widgets/older_items.h):
// that span's rows only. What is still open beyond a list's window (documents asking for copies back,
// sessions nobody answered of this school year and the last) is in the list already. Defined beside the
// list's own read, in that area's file.

#include "services/data/supabase_data_service.h"

namespace services {

// The school's documents uploaded on the days, newest upload first, authors by name.
QCoro::Task<QList<SchoolDocument>> documentsUploadedOn(SupabaseDataService service, QString schoolId,
                                                       DateWindow days);
// The school's sessions on the days, whatever their status, latest first.
QCoro::Task<QList<TherapyAppointment>> sessionsOn(SupabaseDataService service, QString schoolId,
                                                  DateWindow days);
// The same for the children the parent heads or guards.
QCoro::Task<QList<TherapyAppointment>> parentSessionsOn(SupabaseDataService service, QString parentId,
                                                        DateWindow days);
// Whether a child the parent heads or guards (the one child when given) has any session before the day.
QCoro::Task<bool> parentHasSessionsBefore(SupabaseDataService service, QString parentId, QDate day,
                                          std::optional<QString> childId);

} // namespace services
