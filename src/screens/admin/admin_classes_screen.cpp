/*
 * Lists the school's classes as clickable cards that push the class's detail path, with a floating
 * button opening ClassSheet for a new class. AsyncBody rebuilds from the classes provider, and
 * buildList keeps the existing SearchableList whenever keepList accepts the shown widget. Each
 * build, and the empty view, attaches the list anchor again on the TourHost so a tour step points
 * at the widget now on screen. When asked at construction, startTour waits until the body has
 * stopped loading and the anchor exists, then pops the page with the tour's outcome.
 */
#include "screens/admin/admin_classes_screen.h"

#include "router/router.h"
#include "screens/admin/admin_classes_tour.h"
#include "screens/admin/class_sheet.h"
#include "services/platform/app_paths.h"
#include "services/providers/people_providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/themed_label.h"
#include "widgets/tour_host.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// These names match the anchor strings in adminClassesTourSteps.
const QString listAnchor = u"lista_classi"_s;
const QString addAnchor = u"add_classe"_s;

ListTile* classCard(const SchoolClass& schoolClass, QWidget* parent) {
    auto* card = new ListTile(schoolClass.name, {u"ID Cloud: "_s + schoolClass.id}, parent);
    card->setObjectName(u"classCard"_s);
    card->setLeadingIcon(IconData::from(schoolClass.icon), schoolClass.color, 52);
    card->titleLabel()->setObjectName(u"classNameLabel"_s);
    card->titleLabel()->setFont(AppTheme::font(TextStyle::headline));
    // The card is made with one subtitle, so constFirst is the id label.
    QLabel* id = card->subtitleLabels().constFirst();
    id->setObjectName(u"classIdLabel"_s);
    id->setFont(AppTheme::font(TextStyle::caption));
    card->setChevron(true);
    return card;
}

} // namespace

AdminClassesScreen::AdminClassesScreen(const ScreenContext& context, bool autoStartTutorial, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_autoStartTutorial(autoStartTutorial) {
    // Made before the body, because buildList and emptyList attach anchors to it.
    m_tour = new TourHost(this);
    PageScaffold scaffold(this, u"Gestione Classi"_s, context);
    m_body = new AsyncBody(
        context, supabaseClassesProvider,
        [this](const QList<SchoolClass>& classes, QWidget* shown) { return buildList(classes, shown); },
        {.errorPrefix = QString(), .empty = [this] { return emptyList(); }}, this);
    scaffold.setBody(m_body);

    m_add = new FloatingActionButton(MaterialIcons::add, u"Nuova Classe"_s, this);
    m_add->setObjectName(u"newClassButton"_s);
    connect(m_add, &QPushButton::clicked, this, &AdminClassesScreen::openNewClassSheet);
    m_tour->attach(addAnchor, m_add);

    // The tour is started only when asked for at construction.
    if (autoStartTutorial) startTour();
}

void AdminClassesScreen::openNewClassSheet() {
    // A nullopt class opens the sheet for a new class.
    runDetached(this, openSheet<ClassSheet>(this, m_context, std::optional<SchoolClass>()));
}

QWidget* AdminClassesScreen::emptyList() {
    QLabel* text = centredNote(u"Nessuna classe esistente nel Cloud.\nPremi il tasto + per crearne una."_s,
                               u"noClassesLabel"_s, TextStyle::bodyLarge);
    // With no classes, the empty text stands in as the list anchor.
    m_tour->attach(listAnchor, text);
    return text;
}

QWidget* AdminClassesScreen::buildList(const QList<SchoolClass>& classes, QWidget* shown) {
    // A reload keeps the list on screen: unchanged rows stay as they are.
    if (keepList(m_list, shown, classes)) {
        m_tour->attach(listAnchor, m_list->parentWidget());
        return shown;
    }
    SearchableListOptions<SchoolClass> options;
    options.id = [](const SchoolClass& schoolClass) { return schoolClass.id; };
    options.makeRow = [this](const SchoolClass& schoolClass) -> QWidget* {
        ListTile* card = classCard(schoolClass, nullptr);
        const QString path = AppPaths::adminClassDetail(schoolClass.id);
        // The path is computed once per card and copied into the click handler.
        connect(card, &PremiumCard::clicked, this, [this, path] { m_context.push(path); });
        return card;
    };
    // Made without a parent; scrollingList gives it one, which is the widget the anchor uses.
    m_list = new SearchableList<SchoolClass>(std::move(options));
    m_list->setItems(classes);
    // Room at the bottom so the last card is not hidden under "Nuova Classe".
    QScrollArea* page = scrollingList(m_list, {20, 20, 20, 96}, u"classList"_s);
    m_tour->attach(listAnchor, m_list->parentWidget());
    return page;
}

void AdminClassesScreen::startTour() {
    TutorialOptions options;
    options.playCompletionSound = false;
    // The tour opened the page: its end closes it, telling the opener whether it was followed through.
    options.onFinish = [this] {
        // Pops only while the page is visible and a router exists.
        if (isVisible() && m_context.router()) m_context.router()->pop(true);
    };
    options.onCancel = [this] {
        if (isVisible() && m_context.router()) m_context.router()->pop(false);
    };
    m_tour->startWhen(
        m_body,
        [this]() -> std::optional<QList<TourStep>> {
            // Returning nullopt keeps the tour waiting until loading has ended and the list anchor
            // exists.
            if (m_body->state() == AsyncBody::State::loading || !m_tour->anchor(listAnchor))
                return std::nullopt;
            return adminClassesTourSteps();
        },
        std::move(options));
}
