/*
 * Lists the parent's chats: a school tile first, then one block of tiles per child from the
 * children provider, with each tile opening its chat room. Unread dots come from a separate live
 * map of counts. Every tile made is recorded with its scope and target, and each new map updates
 * the dots of the tiles still alive without rebuilding the children view.
 */
#include "screens/parent/parent_chats_screen.h"

#include "screens/shared/chat/chat_hub_tile.h"
#include "screens/shared/chat/chat_room_screen.h"
#include "services/providers/chat_providers.h"
#include "services/providers/people_providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/listen_value.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Look {
    char32_t icon;
    QRgb colour;
};

// Icon and colour per scope; the return after the switch serves only a value outside the listed
// scopes.
Look lookOf(ChatScope scope) {
    switch (scope) {
    case ChatScope::global:
        return {MaterialIcons::public_, Palette::blue500};
    case ChatScope::classGroup:
        return {MaterialIcons::groups, Palette::orange500};
    case ChatScope::classParents:
        return {MaterialIcons::people, Palette::green500};
    case ChatScope::family:
        return {MaterialIcons::family_restroom, Palette::purple500};
    }
    return {MaterialIcons::public_, Palette::blue500};
}

// Object names by scope; an unlisted scope gives an empty name.
QString tileName(ChatScope scope) {
    switch (scope) {
    case ChatScope::global:
        return u"globalChatCard"_s;
    case ChatScope::classGroup:
        return u"classChatCard"_s;
    case ChatScope::classParents:
        return u"classParentsChatCard"_s;
    case ChatScope::family:
        return u"familyChatCard"_s;
    }
    return {};
}

} // namespace

ParentChatsScreen::ParentChatsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Messaggi e Chat"_s, context);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 12, {20, 20, 20, 40});
    // The school tile takes the counts held when it is built and is then refreshed by setCounts
    // like every other tile.
    column->addWidget(chatTile(parentChats::schoolChat(m_counts), content));

    m_children = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) {
            return buildChildren(children, shown);
        },
        {.errorPrefix = QString(),
         .empty = [] { return chatHubNote(u"Nessun bambino iscritto trovato."_s, u"noChildrenLabel"_s); }},
        content);
    m_children->setObjectName(u"childrenSection"_s);
    column->addWidget(m_children);
    column->addStretch(1);
    scaffold.setBody(scrollingColumn(content));

    // No dot until the first counts arrive; a failed stream leaves the last ones.
    listenValue(context.container(), unreadChatMapProvider, this, &ParentChatsScreen::setCounts);
}

ParentChatsScreen::~ParentChatsScreen() = default;

QWidget* ParentChatsScreen::buildChildren(const QList<ChildProfile>& children, QWidget* shown) {
    // The dots follow the live counts on the tiles: the blocks compare without them, so a reload keeps
    // the blocks of the children that did not change.
    const QList<parentChats::ChildChats> blocks = parentChats::childChats(children, {});
    // When keepList keeps the shown list, no tiles are made and the earlier ones stay recorded in
    // m_tiles.
    if (keepList(m_list, shown, blocks)) return shown;
    m_list = new SearchableList<parentChats::ChildChats>(
        {.id = [](const parentChats::ChildChats& block) { return block.childId; },
         .makeRow = [this](const parentChats::ChildChats& block) { return childBlock(block); }});
    m_list->setContentsMargins(0, 8, 0, 0);
    m_list->setItems(blocks);
    return m_list;
}

QWidget* ParentChatsScreen::childBlock(const parentChats::ChildChats& block) {
    auto* holder = new QWidget;
    auto* rows = columnLayout(holder, 0, {0, 12, 0, 0});
    rows->addWidget(chatHubHeading(block.heading, holder));
    rows->addSpacing(8);
    // One tile per chat of the child, in the order the block lists them.
    for (const parentChats::ChatEntry& chat : block.chats)
        rows->addWidget(chatTile(chat, holder));
    return holder;
}

ChatHubTile* ParentChatsScreen::chatTile(const parentChats::ChatEntry& chat, QWidget* parent) {
    const Look look = lookOf(chat.scope);
    auto* tile = new ChatHubTile(look.icon, look.colour, chat.title, chat.subtitle, parent);
    tile->setObjectName(tileName(chat.scope));
    // Set from the counts at creation, so a tile built after counts have arrived shows its dot at
    // once.
    tile->setUnread(parentChats::hasUnread(m_counts, chat.scope, chat.targetId));
    // The chat is copied into the slot, so the tile opens its room with the values it was built
    // from; the room is pushed as a detached task tied to the screen.
    connect(tile, &PremiumCard::clicked, this, [this, chat] {
        runDetached(
            this, ChatRoomScreen::push(m_context, chat.scope, chat.targetId, chat.roomTitle, chat.readOnly));
    });
    // Tiles of a replaced children view go with it; their entries are dropped at the next count.
    m_tiles.append({tile, chat.scope, chat.targetId});
    return tile;
}

// The map is kept for tiles built later, then the dots of the recorded tiles are updated in place.
void ParentChatsScreen::setCounts(const QMap<QString, int>& counts) {
    m_counts = counts;
    // Pruning first keeps the loop from touching deleted tiles; only the live ones get the new
    // dot.
    m_tiles.removeIf([](const Shown& shown) { return shown.tile.isNull(); });
    for (const Shown& shown : std::as_const(m_tiles))
        shown.tile->setUnread(parentChats::hasUnread(counts, shown.scope, shown.targetId));
}
