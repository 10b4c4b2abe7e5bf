/*
 * Merges a chat room's held messages with a freshly delivered newest page or with a fetched older
 * page, deduplicating by message id; every list runs oldest first.
 */
#include "services/rules/chat_pages.h"

#include <QSet>

namespace chatPages {

namespace {
QSet<QString> idsOf(const QList<ChatMessage>& messages) {
    QSet<QString> ids;
    ids.reserve(messages.size());
    for (const ChatMessage& m : messages)
        ids.insert(m.id);
    return ids;
}
} // namespace

QList<ChatMessage> withNewestPage(const QList<ChatMessage>& held, const QList<ChatMessage>& page) {
    if (page.isEmpty()) return {};
    // Held messages newer than the page's first one are dropped, since the page stands for them.
    const QDateTime pageStart = page.constFirst().createdAt;
    const QSet<QString> inPage = idsOf(page);
    QList<ChatMessage> out;
    // Of the page's first moment too: the page's cut may fall between messages of one moment.
    for (const ChatMessage& m : held)
        if (m.createdAt <= pageStart && !inPage.contains(m.id)) out.append(m);
    out.append(page);
    return out;
}

QList<ChatMessage> withOlderPage(const QList<ChatMessage>& held, const QList<ChatMessage>& older) {
    const QSet<QString> known = idsOf(held);
    QList<ChatMessage> out;
    // Older messages already held are skipped, and the held ones follow unchanged.
    for (const ChatMessage& m : older)
        if (!known.contains(m.id)) out.append(m);
    out.append(held);
    return out;
}

} // namespace chatPages
