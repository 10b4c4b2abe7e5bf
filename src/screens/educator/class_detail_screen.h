#pragma once

// The page of one class for educators ("/educator/class/:className"): today's counts, the roster of the
// class's children, and one action: "Diario di Sezione" for educators, "Aggiungi Alunni" (the assign
// sheet) for an administrator. Opened with the tour request, it runs a one-step tour as soon as its first
// child is on screen and hands the tour over to that child's page.

#include "models/child_profile.h"
#include "models/daily_event.h"
#include "models/lunch_booking.h"
#include "models/school_class.h"
#include "services/rules/class_roster.h"
#include "widgets/school_class_view.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <memory>

class AsyncBody;
class ClassDayBand;
class FloatingActionButton;
class PageBar;
class TourHost;

class ClassDetailScreen : public QWidget, public SchoolClassView {
    Q_OBJECT

public:
    ClassDetailScreen(const ScreenContext& context, const SchoolClass& schoolClass,
                      bool autoStartTutorial = false, QWidget* parent = nullptr);
    ~ClassDetailScreen() override;

    void setSchoolClass(const SchoolClass& schoolClass) override;

    const SchoolClass& schoolClass() const { return m_class; }
    bool autoStartTutorial() const { return m_autoStartTutorial; }
    roster::DayCounts counts() const { return m_counts; }
    ClassDayBand* band() const { return m_band; }
    AsyncBody* body() const { return m_body; }
    FloatingActionButton* actionButton() const { return m_action; }

private:
    QWidget* buildRoster(const QList<ChildProfile>& children, QWidget* shown);
    void setChildren(const QList<ChildProfile>& children);
    void setEvents(const QList<DailyEvent>& events);
    void setBookings(const QList<LunchBooking>& bookings);
    void recount();
    void showRole(bool isAdministrator);
    void act();
    QCoro::Task<bool> onTargetSpoken(QString targetId);

    ScreenContext m_context;
    SchoolClass m_class;
    const bool m_autoStartTutorial;
    bool m_isAdministrator = false;

    // The last lists delivered; a list that has delivered nothing yet counts as empty.
    QList<ChildProfile> m_children;
    QList<DailyEvent> m_events;
    QList<LunchBooking> m_bookings;
    roster::DayCounts m_counts;

    PageBar* m_bar = nullptr;
    ClassDayBand* m_band = nullptr;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_action = nullptr;
    TourHost* m_tour = nullptr;
    // The roster's rows, and the colour and day they show.
    struct RowLook {
        QColor colour;
        QDate day;
        bool operator==(const RowLook&) const = default;
    };
    QPointer<SearchableList<ChildProfile>> m_roster;
    RowLook m_rowLook;
};
