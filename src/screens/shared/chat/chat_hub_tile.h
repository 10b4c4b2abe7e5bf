#pragma once

// One entry of a chat hub: a tinted icon, a bold title, a grey line, an optional red dot for unread
// messages and a chevron; the whole row opens the chat (PremiumCard::clicked).

#include "widgets/list_tile.h"

#include <QRgb>

class Badge;
class QLabel;

class ChatHubTile : public ListTile {
    Q_OBJECT

public:
    ChatHubTile(char32_t icon, QRgb colour, const QString& title, const QString& subtitle,
                QWidget* parent = nullptr);

    void setUnread(bool unread);
    bool hasUnreadDot() const;

private:
    Badge* m_dot = nullptr; // made by the first setUnread
};

// The small grey capitals over a group of chats ("sectionHeadingLabel").
QLabel* chatHubHeading(const QString& text, QWidget* parent = nullptr);
// A grey line in place of a group that has nothing to list, named `name`.
QLabel* chatHubNote(const QString& text, const QString& name);
