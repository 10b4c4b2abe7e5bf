/*
 * Shows one class by its id: a coloured heading band with the pupil count, a searchable list of
 * its pupils, a bar menu to edit or delete the class and a floating button to add pupils.
 * AsyncBody watches the classes and children providers together and calls build with both lists,
 * while setClasses, fed on its own by listenValue, sets the bar's title and tint and shows the
 * menu and button only while the class is found. build makes the content again only when the shown
 * widget is not the kept one or the class's colour or icon changed; otherwise it refreshes the
 * count and the list's items. Each write invalidates the providers it touches rather than changing
 * local copies.
 */
#include "screens/admin/admin_class_detail_screen.h"

#include "screens/admin/add_pupils_sheet.h"
#include "screens/admin/class_sheet.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/class_pupils.h"
#include "services/rules/class_roster.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/initial_avatar.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/menu_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// First class with the given id, or nullopt when the list is empty or lacks it.
std::optional<SchoolClass> findClass(const QList<SchoolClass>& classes, const QString& id) {
    for (const SchoolClass& schoolClass : classes)
        if (schoolClass.id == id) return schoolClass;
    return std::nullopt;
}

} // namespace

AdminClassDetailScreen::AdminClassDetailScreen(const ScreenContext& context, QString classId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_classId(std::move(classId)) {
    PageScaffold scaffold(this, u"Classe"_s, context);
    m_bar = scaffold.bar();

    // The menu stays hidden until setClasses finds the class.
    m_menu = new MenuButton(u"Azioni della classe"_s, QColor(Qt::white), m_bar);
    m_menu->setObjectName(u"classMenuButton"_s);
    m_menu->addEntry(u"Modifica Classe"_s, MaterialIcons::edit, AppTheme::color(AppTheme::textDark),
                     [this] { runDetached(this, openEditSheet()); });
    m_menu->addEntry(u"Elimina Classe"_s, MaterialIcons::delete_, AppTheme::color(Palette::red500),
                     [this] { runDetached(this, confirmDelete()); });
    m_menu->hide();
    m_bar->addAction(m_menu);

    // watchAll hands the builder both lists plus the widget currently shown.
    m_body = new AsyncBody(
        context, watchAll(supabaseClassesProvider, supabaseChildrenProvider),
        [this](const QList<SchoolClass>& classes, const QList<ChildProfile>& children, QWidget* shown) {
            return build(classes, children, shown);
        },
        {.errorPrefix = QString()}, this);
    scaffold.setBody(m_body);

    m_add = new FloatingActionButton(MaterialIcons::person_add, u"Aggiungi Alunni"_s, this);
    m_add->setObjectName(u"addPupilsButton"_s);
    // Hidden until the class is found, like the menu.
    m_add->hide();
    connect(m_add, &QPushButton::clicked, this, [this] { runDetached(this, openAddSheet()); });

    // setClasses uses m_bar, m_menu and m_add, so it is registered only after all three exist.
    listenValue(context.container(), supabaseClassesProvider, this, &AdminClassDetailScreen::setClasses);
}

AdminClassDetailScreen::~AdminClassDetailScreen() = default;

void AdminClassDetailScreen::setClasses(const QList<SchoolClass>& classes) {
    m_class = findClass(classes, m_classId);
    m_menu->setVisible(bool(m_class));
    m_add->setVisible(bool(m_class));
    // When the class is missing only the title changes; tint and button colours keep their last
    // values.
    if (!m_class) {
        m_bar->setTitle(u"Classe non trovata"_s);
        return;
    }
    m_bar->setTitle(u"Classe "_s + m_class->name);
    m_bar->setTint(m_class->color);
    m_add->setColors(m_class->color, Qt::white);
    // raise keeps the button above the body among its siblings.
    m_add->raise();
}

QWidget* AdminClassDetailScreen::build(const QList<SchoolClass>& classes, const QList<ChildProfile>& children,
                                       QWidget* shown) {
    const std::optional<SchoolClass> schoolClass = findClass(classes, m_classId);
    if (!schoolClass) {
        // Clearing m_content forces a full rebuild once the class is found again, since the shown
        // note never equals null.
        m_content = nullptr;
        return centredNote(u"La classe selezionata non esiste più."_s, u"classNotFoundLabel"_s,
                           TextStyle::bodyLarge);
    }
    // A rename keeps the view (the bar shows the name); a new colour or icon draws it again.
    const bool sameLook = m_contentClass && m_contentClass->color == schoolClass->color &&
                          m_contentClass->icon == schoolClass->icon;
    // Three cases rebuild: nothing shown yet, a different widget shown (such as the not-found
    // note), or a changed colour or icon; sameLook is false on the first build because
    // m_contentClass is empty.
    if (!shown || shown != m_content || !sameLook) {
        // m_contentClass also gives pupilRow its avatar colour.
        m_contentClass = schoolClass;
        m_content = buildContent(*schoolClass);
    }
    const QList<ChildProfile> pupilsOfClass = roster::childrenOfClass(children, m_classId);
    // Every pupil of the class, whatever the search shows.
    m_count->setText(QString::number(pupilsOfClass.size()) + u" Bambini"_s);
    // m_list is the one made by the latest buildContent, so items always go to the list on screen.
    m_list->setItems(pupilsOfClass);
    return m_content;
}

QWidget* AdminClassDetailScreen::buildContent(const SchoolClass& schoolClass) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 0);

    auto* band = new QWidget(content);
    band->setObjectName(u"classHeaderBand"_s);
    Style::surface(band, {.background = schoolClass.color});
    // Laid by hand, not a ListTile: the page's coloured heading band, not a row of a list.
    auto* bandRow = rowLayout(band, 16, {24, 20, 24, 24});
    // A 72-pixel white circle at 0.2 opacity, so the band colour shows through it.
    auto* mark = new TintedIconCircle(IconData::from(schoolClass.icon), QColor(Qt::white), 72, band);
    mark->setTintOpacity(0.2);
    bandRow->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(themedLabel(u"Alunni Iscritti"_s, AppTheme::font(TextStyle::body),
                                 AppTheme::withOpacity(Palette::white, 0.85), band));
    // Left empty here; build writes the count after filtering the children.
    m_count = themedLabel(QString(), AppTheme::font(TextStyle::display), QColor(Qt::white), band);
    m_count->setObjectName(u"pupilCountLabel"_s);
    texts->addWidget(m_count);
    bandRow->addLayout(texts, 1);
    column->addWidget(band);

    auto* inner = new QWidget(content);
    // Room at the bottom so the last row is not hidden under "Aggiungi Alunni".
    auto* innerColumn = columnLayout(inner, 12, {20, 16, 20, 96});
    m_search = TextField::searchBox(u"pupilSearchLineEdit"_s, u"Cerca alunno per nome..."_s, inner);
    // m_searchText outlives each rebuild, so a new field starts with what was typed before.
    m_search->setText(m_searchText);
    connect(m_search, &TextField::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        updateEmptyTexts();
    });
    innerColumn->addWidget(m_search);

    SearchableListOptions<ChildProfile> options;
    options.id = [](const ChildProfile& child) { return child.id; };
    options.searchKey = [](const ChildProfile& child) { return pupils::pupilName(child.childInfo); };
    options.makeRow = [this](const ChildProfile& child) { return pupilRow(child); };
    // pupilLess gives the list its sort order.
    options.lessThan = &pupils::pupilLess;
    // The label is both stored and returned, so updateEmptyTexts can reach it after the list has
    // made it.
    options.look.empty = [this] {
        return m_emptyText = centredNote(QString(), u"noPupilsLabel"_s, TextStyle::bodyLarge);
    };
    options.look.noResults = [this] {
        return m_noResultsText = centredNote(QString(), u"noPupilsFoundLabel"_s, TextStyle::bodyLarge);
    };
    m_list = new SearchableList<ChildProfile>(std::move(options), inner);
    // The field drives the list's filter directly; the stored text is then applied so the first
    // filter matches the field.
    m_list->attachSearchField(m_search);
    m_list->setSearchText(m_searchText);
    innerColumn->addWidget(m_list, 1);
    updateEmptyTexts();
    column->addWidget(inner, 1);
    return scrollingColumn(content);
}

void AdminClassDetailScreen::updateEmptyTexts() {
    // Both the empty and the no-results label get the same text, chosen from the search text.
    const QString text = pupils::noPupilsText(m_searchText);
    // Either label exists only once the list has asked for it, hence the null checks.
    if (m_emptyText) m_emptyText->setText(text);
    if (m_noResultsText) m_noResultsText->setText(text);
}

QWidget* AdminClassDetailScreen::pupilRow(const ChildProfile& child) {
    // Falls back to the theme's primary colour when no class look has been stored.
    const QColor colour = m_contentClass ? m_contentClass->color : AppTheme::color(AppTheme::primary);
    const QString name = pupils::pupilName(child.childInfo);
    auto* row = new ListTile(name);
    row->setObjectName(u"pupilCard"_s);
    row->titleLabel()->setObjectName(u"pupilNameLabel"_s);
    row->titleLabel()->setFont(AppTheme::font(TextStyle::title));
    row->setLeading(new InitialAvatar(pupils::pupilInitial(child.childInfo), colour, 48, 0.15));
    auto* menu = new MenuButton(u"Azioni per "_s + name, AppTheme::color(Palette::grey600));
    menu->setObjectName(u"pupilMenuButton"_s);
    menu->addEntry(u"Rimuovi dalla Classe"_s, MaterialIcons::person_remove, AppTheme::color(Palette::red500),
                   [this, child] { runDetached(this, removeFromClass(child)); });
    row->setTrailing(menu);
    return row;
}

QCoro::Task<> AdminClassDetailScreen::openAddSheet() {
    // The guard matters for callers of the public method too, not only the hidden button.
    if (!m_class) co_return;
    auto sheet = openSheet<AddPupilsSheet>(this, m_context, *m_class);
    co_await std::move(sheet);
}

QCoro::Task<> AdminClassDetailScreen::openEditSheet() {
    if (!m_class) co_return;
    // The sheet receives the class, while the classes screen passes nullopt for a new class.
    auto sheet = openSheet<ClassSheet>(this, m_context, m_class);
    co_await std::move(sheet);
}

QCoro::Task<> AdminClassDetailScreen::removeFromClass(ChildProfile child) {
    QPointer<AdminClassDetailScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    try {
        // Clearing the class id takes the child out of this class.
        co_await data.updateChildClass(child.id, std::nullopt);
    } catch (const std::exception& error) {
        // Never silent: the refusal is shown and the list reloads to what the server holds.
        container.invalidate(supabaseChildrenProvider);
        if (self) ErrorHandler::showError(this, error);
        co_return;
    }
    // The pupil leaves the list only through this reload; the page keeps no local copy to edit.
    container.invalidate(supabaseChildrenProvider);
    if (self) Snackbar::show(this, child.childInfo.firstName + u" rimosso dalla classe."_s);
}

QCoro::Task<> AdminClassDetailScreen::confirmDelete() {
    if (!m_class) co_return;
    QPointer<AdminClassDetailScreen> self(this);
    // Copied before the dialog, since m_class can change while it is open.
    const SchoolClass schoolClass = *m_class;
    ConfirmDialogOptions question{
        .title = u"Elimina Classe"_s,
        .text = u"Sei sicuro di voler eliminare la classe "_s + schoolClass.name +
                u"? I bambini torneranno \"Senza Classe\". Questa azione è irreversibile."_s,
        .confirmLabel = u"Elimina"_s,
        .titleIcon = MaterialIcons::delete_};
    state::ProviderContainer& container = m_context.container();
    // The lambda copies the id and holds the container by reference; after the delete it reloads
    // classes and children, since the pupils of the deleted class change too.
    auto write = [&container, id = schoolClass.id]() -> QCoro::Task<> {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        co_await data.deleteClass(id);
        container.invalidate(supabaseClassesProvider);
        container.invalidate(supabaseChildrenProvider);
    };
    auto deleting = confirmedWrite(this, std::move(question), std::move(write), QString());
    // confirmedWrite yields true only when the delete went through.
    const bool deleted = co_await std::move(deleting);
    // The page is left only when the class was deleted and the screen still exists.
    if (self && deleted) m_context.pop();
}
