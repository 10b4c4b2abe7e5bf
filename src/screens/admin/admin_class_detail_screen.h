#pragma once

// The administrator's page of one class ("/admin/classes/:classId"): its pupils with a search (by "Last
// First"), ordered by last and first name; adding children through the add sheet, taking one out of the
// class, editing the class (the class sheet) and deleting it, which leaves its pupils without a class.
// The page holds no copy of the data: every write reloads the lists it shows. A class that is not (or no
// longer) in the list reads "Classe non trovata".

#include "models/child_profile.h"
#include "models/school_class.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class FloatingActionButton;
class MenuButton;
class PageBar;
class QLabel;
class TextField;

class AdminClassDetailScreen : public QWidget {
    Q_OBJECT

public:
    AdminClassDetailScreen(const ScreenContext& context, QString classId, QWidget* parent = nullptr);
    ~AdminClassDetailScreen() override;

    QString classId() const { return m_classId; }
    AsyncBody* body() const { return m_body; }
    PageBar* bar() const { return m_bar; }
    MenuButton* classMenu() const { return m_menu; }
    FloatingActionButton* addButton() const { return m_add; }
    // Null until the class's pupils are shown.
    TextField* searchField() const { return m_search; }
    SearchableList<ChildProfile>* pupilList() const { return m_list; }

    QCoro::Task<> openAddSheet();
    QCoro::Task<> openEditSheet();
    QCoro::Task<> confirmDelete();
    QCoro::Task<> removeFromClass(ChildProfile child);

private:
    void setClasses(const QList<SchoolClass>& classes);
    QWidget* build(const QList<SchoolClass>& classes, const QList<ChildProfile>& children, QWidget* shown);
    QWidget* buildContent(const SchoolClass& schoolClass);
    QWidget* pupilRow(const ChildProfile& child);
    void updateEmptyTexts();

    ScreenContext m_context;
    QString m_classId;
    std::optional<SchoolClass> m_class;
    PageBar* m_bar = nullptr;
    MenuButton* m_menu = nullptr;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_add = nullptr;

    // The class page's view and the look it was built with.
    QPointer<QWidget> m_content;
    std::optional<SchoolClass> m_contentClass;
    QLabel* m_count = nullptr;
    TextField* m_search = nullptr;
    QString m_searchText;
    SearchableList<ChildProfile>* m_list = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_noResultsText = nullptr;
};
