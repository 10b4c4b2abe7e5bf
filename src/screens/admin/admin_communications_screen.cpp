/*
 * Shows the announcement board for the administration, newest first, with a button to publish a
 * new announcement. AsyncBody watches announcements and classes together and builds a lazily
 * filled list of deletable cards, each removed at once through board::deleteAtOnce. openComposer
 * reads whatever classes are loaded, falling back to none, and opens AnnouncementComposer with
 * educators offered.
 */
#include "screens/admin/admin_communications_screen.h"

#include "screens/shared/board/announcement_card.h"
#include "screens/shared/board/announcement_composer.h"
#include "screens/shared/board/board_deletes.h"
#include "screens/shared/board/board_page.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_list.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

AdminCommunicationsScreen::AdminCommunicationsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Gestione Avvisi"_s, context);
    m_publish =
        board::composerButton(this, MaterialIcons::campaign, u"Pubblica Avviso"_s,
                              u"publishAnnouncementButton"_s, [this] { runDetached(this, openComposer()); });
    // The first render may happen right here: the button it shows or hides comes first.
    // A pending or failed load reads as an empty board.
    m_body = new AsyncBody(
        context, watchAll(supabaseAnnouncementsProvider, supabaseClassesProvider),
        [this](const QList<Announcement>& announcements, const QList<SchoolClass>& classes) {
            return buildBoard(announcements, classes);
        },
        board::bodyOptions(
            [] {
                return centredNote(u"Nessun avviso pubblicato."_s, u"noAnnouncementsLabel"_s,
                                   TextStyle::bodyLarge);
            },
            {.whileLoading = true, .forNoItems = true}));
    m_body->setObjectName(u"boardBody"_s);
    scaffold.setBody(m_body);
    // raise keeps the publish button above the body just set.
    m_publish->raise();
}

QWidget* AdminCommunicationsScreen::buildBoard(const QList<Announcement>& announcements,
                                               const QList<SchoolClass>& classes) {
    QList<Announcement> ordered = announcements;
    // stable_sort puts later dates first; announcements with equal dates keep the order the
    // provider gave them.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Announcement& a, const Announcement& b) { return a.date > b.date; });
    // The classes are copied into the card maker, so each card gets the list from this build.
    const auto makeCard = [this, classes](const Announcement& announcement) -> QWidget* {
        auto* card = new AnnouncementCard(announcement,
                                          {.deletable = true, .administration = true, .classes = classes});
        const QString id = announcement.id;
        // The id is copied out of the announcement so the delete request still has it when the
        // handler runs.
        connect(card, &AnnouncementCard::deleteRequested, this, [this, card, id] {
            runDetached(this, board::deleteAtOnce(this, card->deleteButton(),
                                                  board::announcementDelete(m_context.container(), id)));
        });
        return card;
    };
    // Raised again on each build so the new board does not cover the button.
    m_publish->raise();
    return scrollingList(board::lazyCards<Announcement>(ordered, makeCard, nullptr), board::cardMargins,
                         u"announcementList"_s);
}

QCoro::Task<> AdminCommunicationsScreen::openComposer() {
    const auto classes = m_context.container().read(supabaseClassesProvider);
    AnnouncementComposer::Options options;
    options.offerEducators = true;
    // A pending or failed classes read gives the composer an empty class list.
    options.classes = classes.hasValue() ? classes.value() : QList<SchoolClass>{};
    auto sheet = openSheet<AnnouncementComposer>(this, m_context, static_cast<QWidget*>(this), options);
    co_await std::move(sheet);
}
