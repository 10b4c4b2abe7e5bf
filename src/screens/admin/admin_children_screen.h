#pragma once

// The administrator's children register ("/admin/children"): every child of the school with a search on
// the first or the last name, the children without a class first under a notice that counts them, and
// per child its class (a dialog that writes the class alone), its data (EditChildDialog) and the removal
// of its enrolment. Classes and parents only dress the cards: the register waits for the children alone.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/school_class.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class Notice;
class QLabel;
class TextField;

class AdminChildrenScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminChildrenScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~AdminChildrenScreen() override;

    TextField* searchField() const { return m_search; }
    AsyncBody* body() const { return m_body; }
    // Null until the children are shown.
    SearchableList<ChildProfile>* list() const { return m_list; }
    QString searchTerm() const { return m_term; }

    QCoro::Task<> assignClass(ChildProfile child);
    QCoro::Task<> editChild(ChildProfile child);
    QCoro::Task<> removeEnrolment(ChildProfile child);

private:
    QWidget* build(const QList<ChildProfile>& children, QWidget* shown);
    void setClasses(const QList<SchoolClass>& classes);
    void setParents(const QList<AppUser>& parents);
    void showSideLists();
    void search(const QString& typed);
    void updateNotice();

    ScreenContext m_context;
    TextField* m_search = nullptr;
    AsyncBody* m_body = nullptr;
    QString m_term;
    QList<SchoolClass> m_classes;
    QList<AppUser> m_parents;

    // The register's view.
    QPointer<QWidget> m_view;
    SearchableList<ChildProfile>* m_list = nullptr;
    Notice* m_notice = nullptr;
    QLabel* m_noResults = nullptr;
};
