#pragma once

// Parents' meeting requests as the three meeting pages see them: which requests an educator's tab holds,
// which a parent's page lists for one child, what a card offers, and the request a parent sends.

#include "models/app_user.h"
#include "models/appointment_request.h"
#include "models/child_profile.h"
#include "models/educator_profile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace meetings {

// The educator's tabs, in their order. A canceled request belongs to none.
enum class RequestTab { pending, confirmed, rejected };

// The requests of one tab, in the list's order.
QList<AppointmentRequest> requestsOfTab(const QList<AppointmentRequest>& requests, RequestTab tab);

// A child as a request names it: first name, a blank and last name, trimmed. Requests know their child by
// this text only, so the filter and the request written use the same one.
QString childName(const ChildProfile& child);

// The requests about `child` (by name), or all of them without one.
QList<AppointmentRequest> requestsForChild(const QList<AppointmentRequest>& requests,
                                           const std::optional<ChildProfile>& child);

// The child a new request is about: the page's child, else the first of the parent's children, else
// "Bambino".
QString requestChildName(const std::optional<ChildProfile>& child, const QList<ChildProfile>& children);

// A meeting time is shown while the request has one and is neither rejected nor canceled.
bool showsMeetingTime(const AppointmentRequest& request);
// A parent may cancel a request still pending or confirmed.
bool parentMayCancel(const AppointmentRequest& request);

// "gio 5 marzo 2026 - 16:30".
QString meetingTimeText(const QDateTime& moment);

// A pending request of `parent` to `educator`; the note trimmed. Its id ("app_" + milliseconds) and
// creation time stay on this side: the backend assigns its own.
AppointmentRequest newRequest(const AppUser& parent, const EducatorProfile& educator,
                              const QString& childName, const QString& note, const QDateTime& now);

} // namespace meetings
