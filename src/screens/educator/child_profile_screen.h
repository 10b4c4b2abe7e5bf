#pragma once

// The educator's page of one child ("/educator/child/:childId"): who the child is, today's quick diary
// actions, the diary of a chosen day, the locker notes and the family. It follows the school's children,
// parents and delegates, lunch bookings and the child's diary, keeping what it last had while a list
// reloads. Opened with the tour request, it runs its tour once the page is on screen.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "models/lunch_booking.h"
#include "screens/educator/child_diary_timeline.h"
#include "screens/educator/child_family_section.h"
#include "screens/educator/child_needs_row.h"
#include "screens/educator/child_profile_header.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class QToolButton;
class TourHost;

class ChildProfileScreen : public QWidget {
    Q_OBJECT

public:
    ChildProfileScreen(const ScreenContext& context, QString childId, bool autoStartTutorial = false,
                       QWidget* parent = nullptr);
    ~ChildProfileScreen() override;

    QString childId() const { return m_childId; }
    bool autoStartTutorial() const { return m_autoStartTutorial; }

    ChildProfileHeader* header() const { return m_header; }
    AsyncBody* body() const { return m_body; }
    // The page's sections while the child is shown, else null.
    ChildDiaryTimeline* timeline() const { return m_timeline; }
    ChildFamilySection* family() const { return m_family; }
    ChildNeedsRow* needsRow() const { return m_needsRow; }
    QPushButton* presenceButton() const { return m_presence; }
    QPushButton* activityButton() const { return m_activity; }

private:
    QWidget* showChildren(const QList<ChildProfile>& children, QWidget* shown);
    void setBookings(const QList<LunchBooking>& bookings);
    void setEntries(const QList<DailyEvent>& entries);
    QWidget* buildContent();
    QWidget* buildTodaySection(QWidget* parent);
    void refresh();
    QList<DailyEvent> todaysEntries() const;

    ScreenContext m_context;
    const QString m_childId;
    const bool m_autoStartTutorial;

    // The last lists delivered; one that has delivered nothing yet counts as empty.
    std::optional<ChildProfile> m_child;
    ChildFamilySection::People m_people;
    QList<DailyEvent> m_entries;
    bool m_entriesLoaded = false;
    QList<LunchBooking> m_bookings;

    ChildProfileHeader* m_header = nullptr;
    QToolButton* m_back = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<QWidget> m_content;
    QPointer<ChildProfileDetails> m_details;
    QPointer<ChildNeedsRow> m_needsRow;
    QPointer<QPushButton> m_presence;
    QPointer<QPushButton> m_activity;
    QPointer<ChildDiaryTimeline> m_timeline;
    QPointer<QWidget> m_lockerHeader;
    QPointer<ChildFamilySection> m_family;
    TourHost* m_tour = nullptr;
};
