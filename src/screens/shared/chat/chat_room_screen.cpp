/*
 * Builds the page for one chat room. The constructor creates a sender-name resolver and the
 * message model, then an AsyncBody that feeds each delivery of the live newest page into
 * showMessages. It also adds either the composer or a read-only strip. showMessages merges every
 * delivery with the older pages kept in m_held and gives the whole list to the model. loadOlder
 * puts earlier pages in front of that list as the view nears its top, and stops once a short page
 * sets m_heldAll. sendMessage only inserts the message and waits for the live stream to bring it
 * back; if the insert fails, it gives the typed text back to the composer.
 */
#include "screens/shared/chat/chat_room_screen.h"

#include "router/router.h"
#include "screens/shared/chat/chat_bubble_delegate.h"
#include "screens/shared/chat/chat_colors.h"
#include "screens/shared/chat/chat_composer.h"
#include "screens/shared/chat/chat_message_list.h"
#include "screens/shared/chat/chat_message_model.h"
#include "services/data/chat_message_stream.h"
#include "services/data/sender_name_cache.h"
#include "services/data/sender_name_resolver.h"
#include "services/providers/chat_providers.h"
#include "services/providers/providers.h"
#include "services/rules/chat_pages.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/page_scaffold.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// m_cutoff is read from the clock once, here, so every later loadOlder asks for pages counted back
// from the same window start for as long as the page is open.
ChatRoomScreen::ChatRoomScreen(const ScreenContext& context, ChatScope scope, std::optional<QString> targetId,
                               QString title, bool readOnly, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_scope(scope)
    , m_targetId(std::move(targetId))
    , m_title(std::move(title))
    , m_readOnly(readOnly)
    , m_cutoff(SupabaseDataService::chatWindowStart(Clock::now())) {
    state::ProviderContainer& container = context.container();
    const std::shared_ptr<supabase::SupabaseClient> client = container.read(supabaseClientProvider);
    // The cache is only told about the account when a client exists; the resolver below is created
    // either way, with whatever pointer was read.
    if (client) SenderNameCache::instance().clearOnAccountChange(client->auth());
    m_senderNames = new SenderNameResolver(client, this);
    m_model = new ChatMessageModel(m_senderNames, this);
    // Whose messages count as one's own follows the signed-in profile.
    container.listen(currentUserProfileProvider, this,
                     [this](const state::AsyncValue<std::optional<AppUser>>& profile) {
                         // known is null when the profile has no value yet, and it points to an
                         // empty optional when nobody is signed in; both cases give an empty own
                         // id, so no row counts as one's own.
                         const auto* known = profile.valueOrNull();
                         m_model->setOwnUserId(known && *known ? (*known)->id : QString());
                     });

    PageScaffold scaffold(this, m_title, context);
    m_body = new AsyncBody(
        context, chatRoomMessagesProvider(ChatRoomKey{m_scope, m_targetId}),
        [this](const QList<ChatMessage>& messages, QWidget* shown) { return showMessages(messages, shown); },
        {.empty =
             [this] {
                 // The empty state drops the held pages and marks the window as fully held, so
                 // loadOlder returns at once; the model is also emptied so no rows from an earlier
                 // delivery linger.
                 m_held.clear();
                 m_heldAll = true;
                 m_model->setMessages({});
                 QLabel* text = centredNote(emptyText, u"chatAreaMessage"_s);
                 text->setContentsMargins(24, 0, 24, 0);
                 return text;
             },
         .waitForProfile = true});
    scaffold.setBody(m_body);

    if (m_readOnly) {
        scaffold.column()->addWidget(buildReadOnlyNote());
    } else {
        m_composer = new ChatComposer(this);
        // The send runs as a detached coroutine tied to this page, so the click returns at once;
        // sendMessage checks the page pointer itself after its await.
        connect(m_composer, &ChatComposer::sendRequested, this, [this] { runDetached(this, sendMessage()); });
        scaffold.column()->addWidget(m_composer);
        // Focus given to the page goes to the composer, so typing starts there.
        setFocusProxy(m_composer);
    }
}

ChatRoomScreen::~ChatRoomScreen() = default;

QCoro::Task<std::optional<QVariant>> ChatRoomScreen::push(const ScreenContext& context, ChatScope scope,
                                                          std::optional<QString> targetId, QString title,
                                                          bool readOnly) {
    Router* router = context.router();
    // With no router there is nothing to push, so an already finished task with no value is
    // returned; callers can still co_await it.
    if (!router) return []() -> QCoro::Task<std::optional<QVariant>> { co_return std::nullopt; }();
    // The lambda copies every argument, because the router may build the page later.
    return router->pushPage([context, scope, targetId, title, readOnly]() -> QWidget* {
        return new ChatRoomScreen(context, scope, targetId, title, readOnly);
    });
}

QWidget* ChatRoomScreen::showMessages(const QList<ChatMessage>& messages, QWidget* shown) {
    // A live page shorter than a page is all the window holds.
    if (messages.size() < SupabaseDataService::chatPageSize && m_held.isEmpty()) m_heldAll = true;
    // The live page is merged into m_held next to the older pages already read. The model gets the
    // whole merged list and compares it with its rows.
    m_held = chatPages::withNewestPage(m_held, messages);
    m_model->setMessages(m_held);
    // The body passes in the widget it already shows; returning that widget keeps the same list
    // and its scroll position, and the model update alone refreshes it.
    if (shown) return shown; // the list on screen follows its model
    // On the first delivery the list is created once. Each nearTop starts loadOlder, whose own
    // guard drops signals that come while a read is running.
    m_list = new ChatMessageList;
    connect(m_list, &ChatMessageList::nearTop, this, [this] { runDetached(this, loadOlder()); });
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ChatBubbleDelegate(m_senderNames, m_list));
    return m_list;
}

QWidget* ChatRoomScreen::buildReadOnlyNote() {
    auto* strip = new QWidget(this);
    strip->setObjectName(u"chatReadOnlyStrip"_s);
    // The strip takes the surface colour so the italic note stands apart from the message area
    // above it.
    Style::surface(strip, {.background = AppTheme::color(AppTheme::surface)});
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
    const auto profile = m_context.container().read(currentUserProfileProvider);
    const auto* known = profile.valueOrNull();
    // When the async value holds nothing, the result is nullopt, the same as when nobody is signed
    // in; sendMessage and loadOlder then do nothing.
    return known ? *known : std::nullopt;
}

ChatRoomScreen::Area ChatRoomScreen::area() const {
    // Maps the body's four states one to one onto the page's areas.
    switch (m_body->state()) {
    case AsyncBody::State::loading:
        return Area::waiting;
    case AsyncBody::State::error:
        return Area::error;
    case AsyncBody::State::empty:
        return Area::empty;
    case AsyncBody::State::data:
        return Area::messages;
    }
    // Reached only for a state value outside the enum; it counts as waiting.
    return Area::waiting;
}

QString ChatRoomScreen::areaText() const {
    switch (area()) {
    case Area::error:
        return m_body->errorText();
    case Area::empty:
        return emptyText;
    default:
        return {};
    }
}

ChatMessageList* ChatRoomScreen::messageList() const {
    // m_list is a QPointer, so it is null once the list is deleted. Comparing it with the body's
    // current view gives null while the body shows loading, error or empty content instead.
    return m_body->view() == m_list ? m_list.data() : nullptr;
}

QCoro::Task<> ChatRoomScreen::loadOlder() {
    // The guards allow one read at a time, no read after the window's first message, and no read
    // before any page is held.
    if (m_loadingOlder || m_heldAll || m_held.isEmpty()) co_return;
    const std::optional<AppUser> profile = currentProfile();
    if (!profile) co_return;
    // The flag is set before the await, so a nearTop during the read returns at the first guard.
    m_loadingOlder = true;
    // self notices whether the page is deleted during the await. The shared client pointer is held
    // here for the length of the read.
    const QPointer<ChatRoomScreen> self(this);
    const std::shared_ptr<supabase::SupabaseClient> client =
        m_context.container().read(supabaseClientProvider);
    const SupabaseDataService service = m_context.container().read(supabaseDataServiceProvider);
    QList<ChatMessage> older;
    std::exception_ptr failure;
    try {
        // The read passes the fixed cutoff and the number of messages already held. Example: with
        // 50 held, the service is asked for the messages before those 50.
        older = co_await service.getOlderChatMessages(profile->schoolId, m_scope, m_targetId, m_cutoff,
                                                      int(m_held.size()));
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page closed meanwhile, no member is touched.
    if (!self) co_return;
    // The flag is cleared before the error is handled, so after a failure a later nearTop can try
    // again.
    m_loadingOlder = false;
    if (failure) {
        ErrorHandler::showError(this, failure, u"Errore nel caricamento dei messaggi precedenti: "_s);
        co_return;
    }
    // A page that is not full reached the window's first message.
    m_heldAll = older.size() < SupabaseDataService::chatPageSize;
    // The older page goes in front of the held list, so the model sees rows added at the top and
    // the view keeps its place.
    m_held = chatPages::withOlderPage(m_held, older);
    m_model->setMessages(m_held);
}

QCoro::Task<> ChatRoomScreen::sendMessage() {
    // A read-only page has no composer, so there is nothing to send.
    if (!m_composer) co_return;
    const QString typed = m_composer->text();
    const QString text = typed.trimmed();
    // Text that is only whitespace sends nothing and stays in the composer.
    if (text.isEmpty()) co_return;
    const std::optional<AppUser> profile = currentProfile();
    if (!profile) co_return;

    ChatMessage message;
    const QDateTime now = Clock::now();
    // The id is this side's from the first press: a send given up on may have been stored, and the same
    // text sent again under the same id is stored once.
    message.id = m_composer->messageId();
    // The composer's id is empty on a first press; after a failed send, giveBack below stores the
    // id there so a retry reuses it.
    if (message.id.isEmpty()) message.id = ChatMessage::newId();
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
    const std::shared_ptr<supabase::SupabaseClient> client =
        m_context.container().read(supabaseClientProvider);
    std::exception_ptr failure;
    try {
        const SupabaseDataService service = m_context.container().read(supabaseDataServiceProvider);
        // On success the coroutine ends without touching the page, so a page closed meanwhile is
        // never used.
        co_await service.sendChatMessage(message);
        co_return; // the message arrives with the stream's next list
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page closed during the insert, neither the composer nor the error can be reached.
    if (!self) co_return;
    // The text comes back unless the user has started a new one meanwhile.
    if (m_composer->text().trimmed().isEmpty()) m_composer->giveBack(typed, message.id);
    // The error is shown whether or not the text was given back.
    ErrorHandler::showError(this, failure, u"Errore invio: "_s);
}
