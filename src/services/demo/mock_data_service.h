#pragma once

// The fixed records of demo mode: one demo school ("demo_school_123") with two classes, two educators,
// two families and one account awaiting approval, linked to each other and to the demo identities by
// fixed ids. Every getter builds its records afresh; nothing here touches the backend or is written
// back. The children's dates follow the Clock.

#include "models/app_user.h"
#include "models/appointment_request.h"
#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "models/lunch_menu.h"
#include "models/menu_plan.h"
#include "models/school_calendar_event.h"
#include "models/school_class.h"
#include "models/school_document.h"
#include "models/school_fee.h"
#include "models/school_feedback.h"
#include "models/therapy_appointment.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class MockDataService {
public:
    MockDataService() = delete;

    static inline const QString demoSchoolId = QStringLiteral("demo_school_123");

    // "class_1" "Sezione Gialla" and "class_2" "Sezione Blu".
    static QList<SchoolClass> mockClasses();
    // "edu_1" with "class_1", "edu_2" with "class_2".
    static QList<EducatorProfile> mockEducators();
    // "child_1" of "parent_1" in "class_1", "child_2" of "parent_2" in "class_2".
    static QList<ChildProfile> mockChildren();
    static QList<AppUser> mockParents();
    // "pending_1", a parent linked to no child.
    static QList<AppUser> mockPendingUsers();
    // The demo school as a `school_tenants` row; keys not listed there are absent.
    static QJsonObject mockTenant();

    // Lists that are empty in demo mode.
    static QList<SchoolFeedback> mockFeedbacks() { return {}; }
    static QList<TherapyAppointment> mockTherapies() { return {}; }
    static QList<AppointmentRequest> mockAppointments() { return {}; }
    static QList<SchoolCalendarEvent> mockSchoolCalendarEvents() { return {}; }
    static QList<SchoolFee> mockSchoolFees() { return {}; }
    static QList<MenuPlan> mockMenuPlans() { return {}; }
    static QList<LunchMenu> mockMenus() { return {}; }
    static QList<DocumentSubmission> mockSubmissions() { return {}; }
    static QList<SchoolDocument> mockDocuments() { return {}; }
};
