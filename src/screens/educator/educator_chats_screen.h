#pragma once

// The educator's chats ("/educator/chats"): the school-wide chat, one board per assigned class, and one
// private chat per family (per child of the educator's classes), grouped by class and searchable by the
// children's names. Each section loads, fails and retries on its own.

#include "models/child_profile.h"
#include "models/school_class.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AsyncBody;
class ListTile;
class TextField;
class TourHost;
enum class ChatScope;

class EducatorChatsScreen : public QWidget {
    Q_OBJECT

public:
    EducatorChatsScreen(const ScreenContext& context, bool autoStartTutorial = false,
                        QWidget* parent = nullptr);
    ~EducatorChatsScreen() override;

    bool autoStartTutorial() const { return m_autoStartTutorial; }
    AsyncBody* classSection() const { return m_classes; }
    AsyncBody* familySection() const { return m_families; }
    TextField* searchField() const { return m_search; }

private:
    QWidget* buildClassCards(const QList<SchoolClass>& classes, QWidget* shown);
    QWidget* classCard(const SchoolClass& schoolClass);
    QWidget* buildFamilies(const QList<ChildProfile>& children);
    ListTile* familyTile(const ChildProfile& child);
    void openChat(ChatScope scope, std::optional<QString> targetId, const QString& title);

    ScreenContext m_context;
    const bool m_autoStartTutorial;
    QPointer<SearchableList<ChildProfile>> m_familyList;
    QPointer<SearchableList<SchoolClass>> m_classList; // kept across reloads
    AsyncBody* m_classes = nullptr;
    AsyncBody* m_families = nullptr;
    TextField* m_search = nullptr;
    TourHost* m_tour = nullptr;
};
