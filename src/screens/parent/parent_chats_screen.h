#pragma once

// The parent's chats ("/parent/chats"): the school-wide chat (read-only), then for each child its class
// board (read-only) and class parents' chat while it has a class, and the family's private chat. A red
// dot marks a chat with messages the parent has not read; the dots follow the live unread counters.

#include "models/chat_message.h"
#include "models/child_profile.h"
#include "services/rules/parent_chat_list.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class ChatHubTile;

class ParentChatsScreen : public QWidget {
    Q_OBJECT

public:
    explicit ParentChatsScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~ParentChatsScreen() override;

    AsyncBody* childrenSection() const { return m_children; }

private:
    QWidget* buildChildren(const QList<ChildProfile>& children, QWidget* shown);
    QWidget* childBlock(const parentChats::ChildChats& block);
    ChatHubTile* chatTile(const parentChats::ChatEntry& chat, QWidget* parent);
    void setCounts(const QMap<QString, int>& counts);

    struct Shown {
        QPointer<ChatHubTile> tile;
        ChatScope scope;
        std::optional<QString> targetId;
    };

    ScreenContext m_context;
    AsyncBody* m_children = nullptr;
    QMap<QString, int> m_counts;
    QList<Shown> m_tiles;                                     // every chat shown, for its dot
    QPointer<SearchableList<parentChats::ChildChats>> m_list; // kept across reloads
};
