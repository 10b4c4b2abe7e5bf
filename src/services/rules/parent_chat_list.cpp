/*
 * Builds the entries of a parent's chat list: the read-only school chat, then for each child a
 * block with the class board, the class parents' chat and the private family chat. Each entry's
 * unread flag comes from looking up the counters under chatKey of its scope and target. A room and
 * its counter therefore need the same scope and id.
 */
#include "services/rules/parent_chat_list.h"

using namespace Qt::StringLiterals;

namespace parentChats {

namespace {

ChatEntry entry(const QMap<QString, int>& counts, ChatScope scope, std::optional<QString> targetId,
                const QString& title, const QString& subtitle, const QString& roomTitle, bool readOnly) {
    // The unread flag is read before targetId is moved into the result. Reading it afterwards
    // would use a moved-from value.
    const bool unread = hasUnread(counts, scope, targetId);
    return {scope, std::move(targetId), title, subtitle, roomTitle, readOnly, unread};
}

} // namespace

bool hasUnread(const QMap<QString, int>& counts, ChatScope scope, const std::optional<QString>& targetId) {
    return counts.value(chatKey(scope, targetId), 0) > 0;
}

ChatEntry schoolChat(const QMap<QString, int>& counts) {
    return entry(counts, ChatScope::global, std::nullopt, u"Chat Globale Scuola"_s,
                 u"Comunicazioni generali della scuola"_s, u"Chat Globale Scuola"_s, true);
}

QList<ChildChats> childChats(const QList<ChildProfile>& children, const QMap<QString, int>& counts) {
    QList<ChildChats> blocks;
    blocks.reserve(children.size());
    for (const ChildProfile& child : children) {
        // The heading upper-cases only the child's first name.
        ChildChats block{child.id, u"CHAT DI "_s + child.childInfo.firstName.toUpper(), {}};
        // A blank class id is no class: its chats would be keyed "CLASS_" and shared by every such child.
        if (const auto& classId = child.assignedClassId; classId && !classId->isEmpty()) {
            block.chats.append(entry(counts, ChatScope::classGroup, *classId, u"Bacheca di Sezione"_s,
                                     u"Comunicazioni per la classe dalle maestre"_s, u"Bacheca di Sezione"_s,
                                     true));
            block.chats.append(entry(counts, ChatScope::classParents, *classId, u"Chat Genitori di Sezione"_s,
                                     u"Comunica liberamente con gli altri genitori"_s, u"Chat Genitori"_s,
                                     false));
        }
        // The private chat is keyed by the child's id and is added for every child, with or
        // without a class.
        block.chats.append(entry(counts, ChatScope::family, child.id, u"Chat Privata"_s,
                                 u"Parla direttamente con le maestre"_s, u"Chat Privata"_s, false));
        blocks.append(block);
    }
    return blocks;
}

} // namespace parentChats
