#pragma once

// The educator's home ("/educator"): a greeting with the educator's name, six tool tiles, the chat card
// with its unread dot, and the educator's classes. Its guided tour is the first of three chained tours:
// at its last step it opens the first class's page with the tour request, which goes on to a child.

#include "models/app_user.h"
#include "models/educator_profile.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class CollapsingHeader;
class EducatorChatCard;
class TourHost;

class EducatorDashboard : public QWidget {
    Q_OBJECT

public:
    explicit EducatorDashboard(const ScreenContext& context, QWidget* parent = nullptr);
    ~EducatorDashboard() override;

    // "Bentornato," only for the gender "M" exactly; "Bentornata," for anything else or none.
    static QString greeting(const std::optional<QString>& gender);

    AsyncBody* body() const { return m_body; }
    // The "Tutorial" action: a new tour over the eight targets of the home.
    void startTutorial();

private:
    QWidget* build(const std::optional<AppUser>& profile, const QList<EducatorProfile>& educators,
                   QWidget* shown);
    QWidget* buildNotFound();
    QWidget* buildHome(const EducatorProfile& educator);
    CollapsingHeader* buildHeader();
    QWidget* buildClasses(const EducatorProfile& educator, QWidget* parent);
    QWidget* classCard(const SchoolClass& schoolClass);
    QCoro::Task<bool> onTargetSpoken(QString targetId);
    void openChats();

    ScreenContext m_context;
    CollapsingHeader* m_header = nullptr; // shown with the home only
    AsyncBody* m_body = nullptr;
    TourHost* m_tour = nullptr;
    QPointer<EducatorChatCard> m_chatCard;
    bool m_unread = false;
    QPointer<SearchableList<SchoolClass>> m_classes; // kept across reloads
};
