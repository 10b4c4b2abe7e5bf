/*
 * Builds the educator's chat hub: a fixed tile for the school-wide chat, class cards from the
 * classes provider, and a searchable family list from the children provider grouped under class
 * headings. Every tile ends in openChat, which pushes a chat room for its scope, target id and
 * title. The two AsyncBody sections build through buildClassCards and buildFamilies, and each
 * keeps and updates its list from one load to the next. A change to the classes also redraws the
 * family headings, because those headings are read from the class list. A TourHost points at the
 * global tile and the first class card, and when asked the tutorial starts once the classes have
 * loaded.
 */
#include "screens/educator/educator_chats_screen.h"

#include "models/chat_message.h"
#include "screens/educator/educator_chats_tour.h"
#include "screens/shared/chat/chat_hub_tile.h"
#include "screens/shared/chat/chat_room_screen.h"
#include "services/providers/people_providers.h"
#include "services/rules/family_chat_groups.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EducatorChatsScreen::EducatorChatsScreen(const ScreenContext& context, bool autoStartTutorial,
                                         QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_autoStartTutorial(autoStartTutorial) {
    // Made first, because the attach calls below and in buildClassCards need it.
    m_tour = new TourHost(this);
    PageScaffold scaffold(this, u"Messaggi e Chat"_s, context);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 12, {20, 20, 20, 40});

    auto* global = new ChatHubTile(MaterialIcons::public_, Palette::blue500, u"Chat Globale Scuola"_s,
                                   u"Comunicazioni generali (solo lettura per genitori)"_s, content);
    global->setObjectName(u"globalChatCard"_s);
    // The school-wide chat has no target id.
    connect(global, &PremiumCard::clicked, this,
            [this] { openChat(ChatScope::global, std::nullopt, u"Chat Globale Scuola"_s); });
    m_tour->attach(u"global"_s, global);
    column->addWidget(global);

    column->addWidget(chatHubHeading(u"BACHECHE SEZIONI ASSEGNATE"_s, content));
    m_classes = new AsyncBody(
        context, supabaseClassesProvider,
        [this](const QList<SchoolClass>& classes, QWidget* shown) { return buildClassCards(classes, shown); },
        {.loading = AsyncBody::loadingBadge(u"Caricamento sezioni..."_s),
         .error = AsyncBody::errorCard(u"Errore nel recupero delle sezioni."_s),
         .empty = [] { return chatHubNote(u"Non hai ancora sezioni assegnate."_s, u"noClassesLabel"_s); }},
        content);
    m_classes->setObjectName(u"classSection"_s);
    column->addWidget(m_classes);

    // Made before the families section, because buildFamilies attaches its list to this field.
    m_search = TextField::searchBox(u"searchLineEdit"_s, u"Cerca per nome bambino o famiglia..."_s, content);
    column->addSpacing(8);
    column->addWidget(m_search);

    m_families = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children) { return buildFamilies(children); },
        {.loading = AsyncBody::loadingBadge(u"Caricamento famiglie..."_s),
         .error = AsyncBody::errorCard(u"Errore nel recupero delle famiglie."_s),
         .empty =
             [] {
                 return chatHubNote(u"Nessuna famiglia iscritta nelle tue sezioni."_s, u"noFamiliesLabel"_s);
             }},
        content);
    m_families->setObjectName(u"familySection"_s);
    column->addWidget(m_families);
    column->addStretch(1);
    scaffold.setBody(scrollingColumn(content));

    // The family headings name the classes: a new class list renames them.
    context.container().listen(
        supabaseClassesProvider, this,
        [this](const auto&) {
            // m_familyList is null until the families are first built, and until then there are no
            // headings to redraw.
            if (m_familyList) m_familyList->refreshSections();
        },
        false);

    // The tour's second step points at the first class card: it starts once the classes have settled, and
    // its end closes the page.
    if (autoStartTutorial) {
        TutorialOptions options;
        // Pops only while the page is visible, so finishing the tour closes this page and nothing
        // else.
        options.onFinish = [this] {
            if (isVisible()) m_context.pop();
        };
        m_tour->startWhenLoaded(m_classes, educatorChatsTourSteps(), std::move(options));
    }
}

EducatorChatsScreen::~EducatorChatsScreen() = default;

QWidget* EducatorChatsScreen::buildClassCards(const QList<SchoolClass>& classes, QWidget* shown) {
    // The shown list is kept when keepList accepts it for the new classes; otherwise a new list is
    // made, filled and returned as the view.
    if (!keepList(m_classList, shown, classes)) {
        m_classList = new SearchableList<SchoolClass>(
            {.id = [](const SchoolClass& schoolClass) { return schoolClass.id; },
             .makeRow = [this](const SchoolClass& schoolClass) { return classCard(schoolClass); }});
        m_classList->setItems(classes);
        shown = m_classList;
    }
    // The tour's step points at the first class card.
    m_tour->attach(u"section"_s, classes.isEmpty() ? nullptr : m_classList->rowFor(classes.constFirst().id));
    return shown;
}

QWidget* EducatorChatsScreen::classCard(const SchoolClass& schoolClass) {
    const QString title = u"Sezione "_s + schoolClass.name;
    auto* card = new ChatHubTile(MaterialIcons::groups, Palette::orange500, title,
                                 u"Bacheca di sezione (solo lettura per genitori)"_s);
    card->setObjectName(u"classChatCard"_s);
    // Only the id and the title are captured, not the whole class.
    const QString id = schoolClass.id;
    connect(card, &PremiumCard::clicked, this,
            [this, id, title] { openChat(ChatScope::classGroup, id, title); });
    return card;
}

QWidget* EducatorChatsScreen::buildFamilies(const QList<ChildProfile>& children) {
    // A reload keeps the list, its rows and the search: only changed families are touched.
    if (m_familyList && m_families && m_families->view() == m_familyList) {
        m_familyList->setItems(children);
        return m_familyList;
    }
    SearchableListOptions<ChildProfile> options;
    options.id = [](const ChildProfile& child) { return child.id; };
    // The first or the last name; the newline keeps a search from running across both.
    options.searchKey = [](const ChildProfile& child) {
        // With "Anna" and "Rossi" the key is Anna, a newline, then Rossi, so "na Ro" finds
        // nothing.
        return child.childInfo.firstName + u'\n' + child.childInfo.lastName;
    };
    options.makeRow = [this](const ChildProfile& child) { return familyTile(child); };
    options.section = [](const ChildProfile& child) {
        // The key is the class id plus '#', so a child with no class is keyed "#" and never by an
        // empty string; class id c1 gives "c1#".
        return child.assignedClassId.value_or(QString()) + u'#';
    };
    options.sectionTitle = [this](const QString& section) {
        const auto classes = m_context.container().read(supabaseClassesProvider);
        // Reads the class list when the heading is drawn: "c1#" chops back to c1, and "#" alone
        // gives an empty id, passed as no class. If the classes have no value yet, an empty list
        // is passed.
        const QString id = section.chopped(1);
        return familyChats::groupHeading(id.isEmpty() ? std::nullopt : std::optional<QString>(id),
                                         classes.hasValue() ? classes.value() : QList<SchoolClass>{});
    };
    options.look.sectionObjectName = u"familyGroupHeading"_s;
    options.look.noResults = [] { return chatHubNote(u"Nessun risultato trovato."_s, u"noResultsLabel"_s); };
    auto* list = new SearchableList<ChildProfile>(std::move(options));
    list->attachSearchField(m_search);
    list->setItems(children);
    m_familyList = list;
    return list;
}

ListTile* EducatorChatsScreen::familyTile(const ChildProfile& child) {
    auto* card = new ChatHubTile(MaterialIcons::family_restroom, Palette::purple500,
                                 familyChats::familyCardTitle(child), u"Chat privata con i genitori"_s);
    card->setObjectName(u"familyChatCard"_s);
    const QString id = child.id;
    // The room gets its own title, separate from the title shown on the card.
    const QString title = familyChats::familyRoomTitle(child);
    connect(card, &PremiumCard::clicked, this, [this, id, title] { openChat(ChatScope::family, id, title); });
    return card;
}

void EducatorChatsScreen::openChat(ChatScope scope, std::optional<QString> targetId, const QString& title) {
    // The push runs detached from this screen; scope and target id pick the room.
    runDetached(this, ChatRoomScreen::push(m_context, scope, std::move(targetId), title, false));
}
