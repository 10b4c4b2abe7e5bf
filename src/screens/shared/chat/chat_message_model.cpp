/*
 * Holds one chat room's messages as a flat list model. It turns each full list passed to
 * setMessages into the smallest row change it can find: an insert at the top for an older page,
 * removals at the end, per-row updates and appends, or a reset when ids differ mid-list. data
 * derives the own flag, the sender name, the HH:mm time and the read mark for each row. Names come
 * from the resolver, whose nameChanged repaints that sender's rows.
 */
#include "screens/shared/chat/chat_message_model.h"

#include "services/data/sender_name_resolver.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ChatMessageModel::ChatMessageModel(SenderNameResolver* senderNames, QObject* parent)
    : QAbstractListModel(parent)
    , m_senderNames(senderNames) {
    if (m_senderNames)
        connect(m_senderNames, &SenderNameResolver::nameChanged, this, &ChatMessageModel::senderNameChanged);
}

void ChatMessageModel::setMessages(const QList<ChatMessage>& messages) {
    // An older page put before the rows shown: inserted at the top, so the view keeps its place.
    const qsizetype added = messages.size() - m_messages.size();
    // Example: 3 rows shown and 5 arriving, where messages[2] has the first shown id and the last
    // 3 equal the old rows, inserts rows 0 and 1.
    if (added > 0 && !m_messages.isEmpty() && messages.at(added).id == m_messages.constFirst().id &&
        std::equal(m_messages.cbegin(), m_messages.cend(), messages.cbegin() + added)) {
        beginInsertRows({}, 0, int(added) - 1);
        m_messages = messages;
        endInsertRows();
        return;
    }
    qsizetype common = 0;
    // common counts the leading rows whose ids match in both lists.
    while (common < m_messages.size() && common < messages.size() &&
           m_messages.at(common).id == messages.at(common).id)
        ++common;
    // An id mismatch before either list ends cannot be expressed as edits at the end, so the whole
    // model resets.
    if (common < m_messages.size() && common < messages.size()) {
        beginResetModel();
        m_messages = messages;
        endResetModel();
        return;
    }

    // From here one list is a prefix of the other by id; a shorter new list drops the rows past
    // common.
    if (messages.size() < m_messages.size()) {
        beginRemoveRows({}, int(common), int(m_messages.size()) - 1);
        m_messages.resize(common);
        endRemoveRows();
    }
    for (qsizetype row = 0; row < common; ++row) {
        // Rows with the same id but unequal contents are replaced in place and reported one by
        // one.
        if (m_messages.at(row) == messages.at(row)) continue;
        m_messages[row] = messages.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
    if (messages.size() > m_messages.size()) {
        beginInsertRows({}, int(m_messages.size()), int(messages.size()) - 1);
        // The rows beyond the common ones are appended at the end.
        m_messages.append(messages.mid(m_messages.size()));
        endInsertRows();
    }
}

void ChatMessageModel::setOwnUserId(const QString& userId) {
    if (userId == m_ownUserId) return;
    m_ownUserId = userId;
    // Each row's own flag, name and mark may change with the user id, so all rows are reported.
    if (!m_messages.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_messages.size()) - 1));
}

int ChatMessageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_messages.size()) return {};
    const ChatMessage& message = m_messages.at(index.row());
    // With no own user id set, every message counts as someone else's.
    const bool own = !m_ownUserId.isEmpty() && message.senderId == m_ownUserId;
    switch (role) {
    case Qt::DisplayRole:
        return message.content;
    case Qt::AccessibleTextRole: {
        QString text = message.content + u", "_s + timeText(message.createdAt);
        if (!own && m_senderNames) text.prepend(m_senderNames->text(message.senderId) + u": "_s);
        // The ticks drawn on one's own message, in words.
        if (own) text += readMark(message, own) == ReadMark::read ? u", Letto"_s : u", Non ancora letto"_s;
        return text;
    }
    case MessageIdRole:
        return message.id;
    case SenderIdRole:
        return message.senderId;
    case IsOwnRole:
        return own;
    case SenderNameRole:
        if (own) return {};
        // Without a resolver the name stays at its pending text.
        return m_senderNames ? m_senderNames->text(message.senderId) : SenderNameResolver::pendingText;
    case TimeTextRole:
        return timeText(message.createdAt);
    case ReadMarkRole:
        return QVariant::fromValue(readMark(message, own));
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(MessageIdRole, "messageId");
    names.insert(SenderIdRole, "senderId");
    names.insert(IsOwnRole, "isOwn");
    names.insert(SenderNameRole, "senderName");
    names.insert(TimeTextRole, "timeText");
    names.insert(ReadMarkRole, "readMark");
    return names;
}

QString ChatMessageModel::timeText(const QDateTime& createdAt) {
    // Converted to local time and shown as hours and minutes only.
    return createdAt.toLocalTime().toString(u"HH:mm"_s);
}

ChatMessageModel::ReadMark ChatMessageModel::readMark(const ChatMessage& message, bool own) {
    if (!own) return ReadMark::none;
    // One's own message counts as read as soon as readBy has any entry.
    return message.readBy.isEmpty() ? ReadMark::unread : ReadMark::read;
}

void ChatMessageModel::senderNameChanged(const QString& senderId) {
    int first = -1;
    int last = -1;
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).senderId != senderId) continue;
        if (first < 0) first = int(row);
        last = int(row);
    }
    // One span is enough: rows of other senders inside it repaint unchanged.
    if (first >= 0) Q_EMIT dataChanged(index(first), index(last), {SenderNameRole, Qt::AccessibleTextRole});
}
