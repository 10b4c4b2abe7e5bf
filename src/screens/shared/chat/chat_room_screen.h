#pragma once

// The page of one conversation of the signed-in user's school: the live newest page of one chat's
// messages of the last 30 days (chatRoomMessagesProvider), older pages read as the list is scrolled to
// its top, and, unless the page is read-only, the composer. The chat hubs
// push it as a plain page:
//
//   ChatRoomScreen::push(context, ChatScope::family, childId, u"Chat Privata"_s, false);
//
// The live list is opened once, for the profile known when the page opens (or, when none is known yet,
// for the first one that becomes known), and ends with the page; the area waits while nobody is signed in.

#include "models/app_user.h"
#include "models/chat_message.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class AsyncBody;
class ChatComposer;
class ChatMessageList;
class ChatMessageModel;
class SenderNameResolver;

class ChatRoomScreen : public QWidget {
    Q_OBJECT

public:
    static inline const QString readOnlyNote =
        QStringLiteral("Solo gli educatori e gli amministratori possono scrivere in questa chat.");
    static inline const QString emptyText = QStringLiteral("Nessun messaggio. Inizia la conversazione!");

    // What the message area shows.
    enum class Area { waiting, error, empty, messages };
    Q_ENUM(Area)

    ChatRoomScreen(const ScreenContext& context, ChatScope scope, std::optional<QString> targetId,
                   QString title, bool readOnly, QWidget* parent = nullptr);
    ~ChatRoomScreen() override;

    // Pushes the page on the current navigator; completes when it closes (it returns no value).
    static QCoro::Task<std::optional<QVariant>> push(const ScreenContext& context, ChatScope scope,
                                                     std::optional<QString> targetId, QString title,
                                                     bool readOnly);

    ChatScope scope() const { return m_scope; }
    const std::optional<QString>& targetId() const { return m_targetId; }
    QString title() const { return m_title; }
    bool isReadOnly() const { return m_readOnly; }

    Area area() const;
    // The centred text of the error or empty state; empty otherwise.
    QString areaText() const;
    ChatComposer* composer() const { return m_composer; } // null when read-only
    // The list while messages are shown, else null.
    ChatMessageList* messageList() const;
    ChatMessageModel* model() const { return m_model; }
    SenderNameResolver* senderNames() const { return m_senderNames; }

    // The send button's action: sends the composer's trimmed text as a new message.
    QCoro::Task<> sendMessage();
    // Reads the page of messages before the oldest one held (once at a time; none after the first
    // message of the window).
    QCoro::Task<> loadOlder();
    bool heldAll() const { return m_heldAll; }

private:
    QWidget* buildReadOnlyNote();
    QWidget* showMessages(const QList<ChatMessage>& messages, QWidget* shown);
    std::optional<AppUser> currentProfile() const;

    ScreenContext m_context;
    const ChatScope m_scope;
    const std::optional<QString> m_targetId;
    const QString m_title;
    const bool m_readOnly;

    AsyncBody* m_body = nullptr;
    QPointer<ChatMessageList> m_list;
    ChatMessageModel* m_model = nullptr;
    SenderNameResolver* m_senderNames = nullptr;
    ChatComposer* m_composer = nullptr;
    QList<ChatMessage> m_held; // older pages and the live page, oldest first
    QDateTime m_cutoff;        // the window's start, as the live page has it
    bool m_loadingOlder = false;
    bool m_heldAll = false;
};
