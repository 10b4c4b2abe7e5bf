#include "screens/shared/chat/chat_room_screen.h"

#include "router/router.h"
#include "screens/shared/chat/chat_bubble_delegate.h"
#include "screens/shared/chat/chat_colors.h"
#include "screens/shared/chat/chat_composer.h"
#include "screens/shared/chat/chat_message_list.h"
#include "screens/shared/chat/chat_message_model.h"
#include "services/chat_message_stream.h"
#include "services/providers.h"
#include "services/sender_name_cache.h"
#include "services/sender_name_resolver.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/page_bar.h"
#include "widgets/progress_circle.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChatRoomScreen::ChatRoomScreen(state::ProviderContainer& container, Router& router, ChatScope scope,
                               std::optional<QString> targetId, QString title, bool readOnly, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(&router)
    , m_scope(scope)
    , m_targetId(std::move(targetId))
    , m_title(std::move(title))
    , m_readOnly(readOnly) {
    setObjectName(u"ChatRoomScreen"_s);
    const std::shared_ptr<supabase::SupabaseClient> client = m_container.read(supabaseClientProvider);
    if (client) SenderNameCache::instance().clearOnAccountChange(client->auth());
    m_senderNames = new SenderNameResolver(client, this);
    m_model = new ChatMessageModel(m_senderNames, this);

    auto* column = pageColumn(this);
    column->addWidget(buildBar());

    m_stack = new QStackedWidget(this);
    m_waiting = new QWidget(m_stack);
    auto* waitingLayout = new QVBoxLayout(m_waiting);
    auto* spinner = new ProgressCircle(36, m_waiting);
    spinner->setObjectName(u"chatLoading"_s);
    waitingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_waiting);

    m_message = wrappedLabel(QString(), AppTheme::bodyMedium(), AppTheme::textGrey, m_stack);
    m_message->setObjectName(u"chatAreaMessage"_s);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setContentsMargins(24, 0, 24, 0);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stack->addWidget(m_message);

    m_list = new ChatMessageList(m_stack);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ChatBubbleDelegate(m_senderNames, m_list));
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);

    if (m_readOnly) {
        column->addWidget(buildReadOnlyNote());
    } else {
        m_composer = new ChatComposer(this);
        connect(m_composer, &ChatComposer::sendRequested, this, [this] {
            auto task = sendMessage();
            Q_UNUSED(task)
        });
        column->addWidget(m_composer);
    }

    // The stream follows the profile known now; later profile changes only change whose messages
    // count as one's own.
    if (const auto profile = currentProfile()) openStream(*profile);
    m_container.listen(currentUserProfileProvider, this,
                       [this](const state::AsyncValue<std::optional<AppUser>>& profile) {
                           const auto* known = profile.valueOrNull();
                           profileChanged(known ? *known : std::nullopt);
                       });
    if (m_composer) setFocusProxy(m_composer);
}

ChatRoomScreen::~ChatRoomScreen() = default;

QCoro::Task<std::optional<QVariant>> ChatRoomScreen::push(Router& router, state::ProviderContainer& container,
                                                          ChatScope scope, std::optional<QString> targetId,
                                                          QString title, bool readOnly) {
    QPointer<Router> guard(&router);
    return router.pushPage([guard, &container, scope, targetId, title, readOnly]() -> QWidget* {
        return new ChatRoomScreen(container, *guard, scope, targetId, title, readOnly);
    });
}

QWidget* ChatRoomScreen::buildBar() {
    auto* bar = new PageBar(
        m_title,
        [this] {
            if (m_router && m_router->canPop()) m_router->pop();
        },
        this);
    return bar;
}

QWidget* ChatRoomScreen::buildReadOnlyNote() {
    auto* strip = new QWidget(this);
    strip->setObjectName(u"chatReadOnlyStrip"_s);
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        u"QWidget#chatReadOnlyStrip { background: %1; }"_s.arg(AppTheme::css(AppTheme::surface)));
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(16, 16, 16, 16);
    QFont font = AppTheme::bodyMedium();
    font.setItalic(true);
    auto* note = wrappedLabel(readOnlyNote, font, ChatColors::readOnlyNote, strip);
    note->setObjectName(u"chatReadOnlyNote"_s);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    return strip;
}

std::optional<AppUser> ChatRoomScreen::currentProfile() const {
    const auto profile = m_container.read(currentUserProfileProvider);
    const auto* known = profile.valueOrNull();
    return known ? *known : std::nullopt;
}

void ChatRoomScreen::profileChanged(const std::optional<AppUser>& profile) {
    m_profileKnown = profile.has_value();
    m_model->setOwnUserId(profile ? profile->id : QString());
    if (profile && !m_stream) openStream(*profile);
    render();
}

void ChatRoomScreen::openStream(const AppUser& profile) {
    try {
        const SupabaseDataService service = m_container.read(supabaseDataServiceProvider);
        m_stream = service.streamChatMessages(profile.schoolId, m_scope, m_targetId, this);
    } catch (const std::exception& error) {
        // No backend client: nothing can arrive.
        m_streamError = QString::fromUtf8(error.what());
        return;
    }
    connect(m_stream, &ChatMessageStream::messagesChanged, this, [this](const QList<ChatMessage>& messages) {
        m_streamDelivered = true;
        m_streamError.reset();
        m_model->setMessages(messages);
        render();
    });
    connect(m_stream, &ChatMessageStream::errorOccurred, this, [this](const QString& message) {
        m_streamError = message;
        render();
    });
}

void ChatRoomScreen::render() {
    if (!m_profileKnown || (!m_stream && !m_streamError)) {
        m_area = Area::waiting;
    } else if (m_streamError) {
        m_area = Area::error;
        m_message->setText(u"Errore: "_s + *m_streamError);
    } else if (!m_streamDelivered) {
        m_area = Area::waiting;
    } else if (m_model->rowCount() == 0) {
        m_area = Area::empty;
        m_message->setText(emptyText);
    } else {
        m_area = Area::messages;
    }
    switch (m_area) {
    case Area::waiting:
        m_stack->setCurrentWidget(m_waiting);
        break;
    case Area::error:
    case Area::empty:
        m_stack->setCurrentWidget(m_message);
        break;
    case Area::messages:
        m_stack->setCurrentWidget(m_list);
        break;
    }
}

QString ChatRoomScreen::areaText() const {
    return m_area == Area::error || m_area == Area::empty ? m_message->text() : QString();
}

QCoro::Task<> ChatRoomScreen::sendMessage() {
    if (!m_composer) co_return;
    const QString typed = m_composer->text();
    const QString text = typed.trimmed();
    if (text.isEmpty()) co_return;
    const std::optional<AppUser> profile = currentProfile();
    if (!profile) co_return;

    ChatMessage message;
    const QDateTime now = Clock::now();
    // A provisional id: the backend gives the row its own.
    message.id = ChatMessage::provisionalId(now.toMSecsSinceEpoch());
    message.schoolId = profile->schoolId;
    message.senderId = profile->id;
    message.scope = m_scope;
    message.targetId = m_targetId;
    message.content = text;
    message.createdAt = now.toLocalTime();

    // Cleared before the insert is awaited, so a second press meanwhile finds nothing to send.
    m_composer->clear();

    const QPointer<ChatRoomScreen> self(this);
    // Holds the client for the insert even if the page and its container go meanwhile.
    const std::shared_ptr<supabase::SupabaseClient> client = m_container.read(supabaseClientProvider);
    QString failure;
    try {
        const SupabaseDataService service = m_container.read(supabaseDataServiceProvider);
        co_await service.sendChatMessage(message);
        co_return; // the message arrives with the stream's next list
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self) co_return;
    // The text comes back unless the user has started a new one meanwhile.
    if (m_composer->text().trimmed().isEmpty()) m_composer->setText(typed);
    Snackbar::show(this, u"Errore invio: "_s + failure, SnackbarKind::Error);
}
