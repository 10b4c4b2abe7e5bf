#pragma once

// "Diario di Sezione" ("/educator/class/:className/bulk"): the children of one class to tick, and one
// quick action ("AZIONE RAPIDA") that writes an entry for each ticked child: a meal rated child by child,
// the start or end of a nap, a bathroom entry, or a locker note to the parents. The selection keeps the
// order of ticking; "Seleziona Tutti" / "Deseleziona Tutti" follows its own flag (ticking every child by
// hand leaves it on "Seleziona Tutti"). A save works on the selection as it was when it started, keeps
// the action disabled while it runs, and clears the selection once its rows are written (all in one
// request); a refusal writes nothing and leaves the selection as it was, less the children who left the
// class meanwhile (named in the message).

#include "models/child_profile.h"
#include "models/event_type.h"
#include "models/school_class.h"
#include "screens/educator/class_bulk_writes.h"
#include "widgets/school_class_view.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class AsyncBody;
class FormSave;
class ListTile;
class PageBar;
class QCheckBox;
class QLabel;
class QPushButton;
struct ClassMealRatings;

class ClassBulkUpdateScreen : public QWidget, public SchoolClassView {
    Q_OBJECT

public:
    ClassBulkUpdateScreen(const ScreenContext& context, const SchoolClass& schoolClass,
                          QWidget* parent = nullptr);
    ~ClassBulkUpdateScreen() override;

    void setSchoolClass(const SchoolClass& schoolClass) override;

    const SchoolClass& schoolClass() const { return m_class; }
    AsyncBody* body() const { return m_body; }
    QStringList selectedIds() const { return m_selected; }
    bool isAllSelected() const { return m_allSelected; }
    bool isSaving() const;
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* actionButton() const { return m_action; }
    QLabel* countLabel() const { return m_count; }
    // The row of a child of the class, while shown.
    ListTile* rowOf(const QString& childId) const;

    void toggleSelection(const QString& childId);
    void toggleSelectAll();

    // "AZIONE RAPIDA": the action sheet, then the chosen action's sheet or dialog and its writes.
    QCoro::Task<> runAction();

private:
    struct Row {
        QPointer<ListTile> tile;
        QPointer<QCheckBox> box;
    };

    QWidget* buildRoster(const QList<ChildProfile>& children, QWidget* shown);
    static QString pupilsHeading(qsizetype count);
    QWidget* pupilRow(const ChildProfile& child);
    void putFooterAfterRows();
    void refreshSelection();
    void showSelection(const Row& row, bool selected) const;
    QList<ChildProfile> selectedChildren() const;
    QCoro::Task<> saveMeal(ClassMealRatings ratings, QStringList selection);
    QCoro::Task<> saveEntries(EventType kind, QString title, QString description, QStringList selection);
    QCoro::Task<> saveLockerNote(QString text, QStringList selection);
    // One write at a time (the class_bulk writes show their own errors); how many rows it wrote. Children
    // that left the class and so refused it are taken out of the selection.
    QCoro::Task<std::optional<int>> runWrite(QCoro::Task<class_bulk::Outcome> writing);
    // The moment of this save's first press, kept while a save is given up on (no answer in time).
    QDateTime firstPress();
    class_bulk::Roster roster() const;
    void dropLeavers(const QStringList& childIds);
    void reloadDiaries(const QStringList& childIds);
    void finishSave(const QString& message);

    ScreenContext m_context;
    SchoolClass m_class;
    QStringList m_selected;
    bool m_allSelected = false;
    FormSave* m_save = nullptr;
    QDateTime m_firstPress;
    QList<ChildProfile> m_pupils;

    QHash<QString, Row> m_rows;                    // the rows made so far
    QPointer<SearchableList<ChildProfile>> m_list; // kept across reloads
    QColor m_rosterColour;

    PageBar* m_bar = nullptr;
    AsyncBody* m_body = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_action = nullptr;
    QPointer<QPushButton> m_selectAll;
    QPointer<QLabel> m_heading;
};
