#pragma once

// "Aggiungi Pasto Extra" of the canteen page: every child of the school, by class (the groups closed at
// first) or, while a search is typed, as one list of the names that hold it; each with "Prenotato" when
// it has a lunch on the page's day, else "Prenota". "Prenota" books the lunch and writes the meal in the
// child's diary; it reads the child's booking of the day first (the lists may be stale): a child booked
// meanwhile keeps that booking, its note included, and gets no second diary entry. Pressed again after
// "non risponde", it sends the same booking and entry: stored once, its own booking no other's. The
// sheet stays open and follows the day's bookings as they reload.

#include "models/child_profile.h"
#include "models/lunch_booking.h"
#include "models/school_class.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class ExpansionCard;
class QPushButton;
class QStackedWidget;

class ExtraMealSheet : public QWidget {
    Q_OBJECT

public:
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.8}; }

    // `moment` is the page's day at the time of day the page was opened: the booking's day and the diary
    // entry's date. `page` hears of a refused write.
    ExtraMealSheet(const ScreenContext& context, QWidget* page, QDateTime moment,
                   QList<ChildProfile> children, QList<SchoolClass> classes, QWidget* parent = nullptr);

    // A class and its children, as a group of the sheet.
    struct ClassGroup {
        SchoolClass schoolClass;
        QList<ChildProfile> members;
        bool operator==(const ClassGroup&) const = default;
    };

    TextField* searchField() const { return m_search; }
    // The class groups shown while the search is empty, in the class list's order.
    QList<ExpansionCard*> classGroups() const;
    SearchableList<ChildProfile>* results() const { return m_results; }
    bool isSearching() const;
    // The children with a lunch on the day, as the sheet last read them.
    QSet<QString> bookedChildren() const { return m_booked; }
    // The "Prenota" buttons of a child (one in its class group, one in the results once made).
    QList<QPushButton*> bookButtons(const QString& childId) const;

    QCoro::Task<> book(QString childId);

private:
    QWidget* bookingControl(const QString& childId);
    QWidget* groupRow(const ClassGroup& group);
    void setBookings(const QList<LunchBooking>& bookings);
    void showControls();
    void showSearch(const QString& text);

    ScreenContext m_context;
    QPointer<QWidget> m_page;
    QDateTime m_moment;
    QList<ChildProfile> m_children;
    QList<SchoolClass> m_classes;
    QSet<QString> m_booked;
    QSet<QString> m_running;

    TextField* m_search = nullptr;
    QStackedWidget* m_views = nullptr;
    SearchableList<ClassGroup>* m_groups = nullptr;
    SearchableList<ChildProfile>* m_results = nullptr;
};
