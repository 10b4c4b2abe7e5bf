/*
 * Filters parents' appointment requests by the educator's tab or by child, decides what a request
 * card shows and allows, formats the meeting time, and builds a new pending request. Requests
 * match children only through the text childName builds. requestsForChild and requestChildName
 * therefore both rely on that same form.
 */
#include "services/rules/meeting_requests.h"

#include "utils/italian_date.h"

using namespace Qt::StringLiterals;

namespace meetings {

namespace {

std::optional<AppointmentStatus> statusOf(RequestTab tab) {
    switch (tab) {
    case RequestTab::pending:
        return AppointmentStatus::pending;
    case RequestTab::confirmed:
        return AppointmentStatus::confirmed;
    case RequestTab::rejected:
        return AppointmentStatus::rejected;
    }
    // Reached only for a value outside the enum. The empty status then equals no request's status,
    // so the tab lists nothing.
    return std::nullopt;
}

} // namespace

QList<AppointmentRequest> requestsOfTab(const QList<AppointmentRequest>& requests, RequestTab tab) {
    const std::optional<AppointmentStatus> status = statusOf(tab);
    QList<AppointmentRequest> kept;
    for (const AppointmentRequest& request : requests)
        if (request.status == status) kept.append(request);
    return kept;
}

QString childName(const ChildProfile& child) {
    // Trimming drops the blank when a part is missing: a first name "Luca" with an empty last name
    // gives "Luca", not "Luca ".
    return (child.childInfo.firstName + u' ' + child.childInfo.lastName).trimmed();
}

QList<AppointmentRequest> requestsForChild(const QList<AppointmentRequest>& requests,
                                           const std::optional<ChildProfile>& child) {
    if (!child) return requests;
    const QString name = childName(*child);
    QList<AppointmentRequest> kept;
    for (const AppointmentRequest& request : requests)
        if (request.childName.trimmed() == name) kept.append(request);
    return kept;
}

QString requestChildName(const std::optional<ChildProfile>& child, const QList<ChildProfile>& children) {
    if (child) return childName(*child);
    if (!children.isEmpty()) return childName(children.constFirst());
    return u"Bambino"_s;
}

bool showsMeetingTime(const AppointmentRequest& request) {
    // The scheduled time has to be present and the status neither rejected nor canceled.
    return request.scheduledDateTime && request.status != AppointmentStatus::rejected &&
           request.status != AppointmentStatus::canceled;
}

bool parentMayCancel(const AppointmentRequest& request) {
    return request.status == AppointmentStatus::pending || request.status == AppointmentStatus::confirmed;
}

QString meetingTimeText(const QDateTime& moment) {
    return ItalianDate::format(moment.toLocalTime(), u"EEE d MMMM yyyy - HH:mm"_s);
}

AppointmentRequest newRequest(const AppUser& parent, const EducatorProfile& educator,
                              const QString& childName, const QString& note, const QDateTime& now) {
    AppointmentRequest request;
    // The id depends only on the milliseconds of `now`.
    request.id = u"app_"_s + QString::number(now.toMSecsSinceEpoch());
    request.schoolId = parent.schoolId;
    request.parentId = parent.id;
    request.parentName = parent.fullName().trimmed();
    request.childName = childName;
    request.educatorId = educator.id;
    request.educatorName = educator.name;
    request.note = note.trimmed();
    request.status = AppointmentStatus::pending;
    request.createdAt = now;
    return request;
}

} // namespace meetings
