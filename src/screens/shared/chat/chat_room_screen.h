#pragma once

// The page of one conversation of the signed-in user's school: the live messages of one chat of the
// last 30 days and, unless the page is read-only, the composer. The chat hubs push it as a plain page:
//
//   ChatRoomScreen::push(router, container, ChatScope::family, childId, u"Chat Privata"_s, false);
//
// The live list is opened once, for the profile known when the page opens (or, when none is known yet,
// for the first one that becomes known), and ends with the page.

#include "models/chat_message.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class ChatComposer;
class ChatMessageList;
class ChatMessageModel;
class ChatMessageStream;
class QLabel;
class QStackedWidget;
class Router;
class SenderNameResolver;
struct AppUser;
namespace state {
class ProviderContainer;
}

class ChatRoomScreen : public QWidget {
    Q_OBJECT

public:
    static inline const QString readOnlyNote =
        QStringLiteral("Solo gli educatori e gli amministratori possono scrivere in questa chat.");
    static inline const QString emptyText = QStringLiteral("Nessun messaggio. Inizia la conversazione!");

    // What the message area shows.
    enum class Area { waiting, error, empty, messages };
    Q_ENUM(Area)

    ChatRoomScreen(state::ProviderContainer& container, Router& router, ChatScope scope,
                   std::optional<QString> targetId, QString title, bool readOnly, QWidget* parent = nullptr);
    ~ChatRoomScreen() override;

    // Pushes the page on the current navigator; completes when it closes (it returns no value).
    static QCoro::Task<std::optional<QVariant>> push(Router& router, state::ProviderContainer& container,
                                                     ChatScope scope, std::optional<QString> targetId,
                                                     QString title, bool readOnly);

    ChatScope scope() const { return m_scope; }
    const std::optional<QString>& targetId() const { return m_targetId; }
    QString title() const { return m_title; }
    bool isReadOnly() const { return m_readOnly; }

    Area area() const { return m_area; }
    // The centred text of the error or empty state; empty otherwise.
    QString areaText() const;
    ChatComposer* composer() const { return m_composer; } // null when read-only
    ChatMessageList* messageList() const { return m_list; }
    ChatMessageModel* model() const { return m_model; }
    SenderNameResolver* senderNames() const { return m_senderNames; }
    ChatMessageStream* stream() const { return m_stream; }

    // The send button's action: sends the composer's trimmed text as a new message.
    QCoro::Task<> sendMessage();

private:
    QWidget* buildBar();
    QWidget* buildReadOnlyNote();
    void profileChanged(const std::optional<AppUser>& profile);
    void openStream(const AppUser& profile);
    void render();
    std::optional<AppUser> currentProfile() const;

    state::ProviderContainer& m_container;
    QPointer<Router> m_router;
    const ChatScope m_scope;
    const std::optional<QString> m_targetId;
    const QString m_title;
    const bool m_readOnly;

    bool m_profileKnown = false;
    ChatMessageStream* m_stream = nullptr;
    bool m_streamDelivered = false;
    std::optional<QString> m_streamError;
    Area m_area = Area::waiting;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_waiting = nullptr;
    QLabel* m_message = nullptr;
    ChatMessageList* m_list = nullptr;
    ChatMessageModel* m_model = nullptr;
    SenderNameResolver* m_senderNames = nullptr;
    ChatComposer* m_composer = nullptr;
};
