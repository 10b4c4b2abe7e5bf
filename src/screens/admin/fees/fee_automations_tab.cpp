/*
 * Shows the school's children grouped by family, each with their fee automations (a template
 * paired with a child), under counts, a filter, a search and a button that opens
 * ForceAutomationsDialog. An AsyncBody watches templates, children, automations and parents. Each
 * load copies the four lists, reuses the content widget while it is still shown, refills the
 * filter and rebuilds the rows in showAll. Adding and changing go through write, and removing goes
 * through confirmedWrite. Each of these invalidates the automations provider, so the body reloads
 * with the stored rows.
 */
#include "screens/admin/fees/fee_automations_tab.h"

#include "screens/admin/fees/force_automations_dialog.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/data/unanswered_sends.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/fee_issuing.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/error_handler.h"
#include "widgets/icon_button.h"
#include "widgets/icon_combo_box.h"
#include "widgets/list_tile.h"
#include "widgets/press_once.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using ChildAutomations = FeeAutomationsTab::ChildAutomations;

// The key must match the one showAll stores in m_familyNames, or sectionTitle finds no family
// name.
QString sectionOf(const ChildAutomations& row) {
    return u"p:"_s + row.child.parentId;
}

// "Aggiungi" pressed again for the same child and template after "non risponde" is the same automation:
// the send given up on may have stored it.
UnansweredSends<FeeAutomation>& unansweredAdds() {
    // A function-local static, so every tab in the process shares the memory of unanswered adds.
    static UnansweredSends<FeeAutomation> adds;
    return adds;
}

} // namespace

FeeAutomationsTab::FeeAutomationsTab(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_filterValue(feeIssuing::allChildrenFilter) {
    setObjectName(u"FeeAutomationsTab"_s);
    auto* outer = columnLayout(this, 12, {0, 12, 0, 12});

    // The templates decide between the tab and its "create one first" line, so they come first: while
    // anything loads, or cannot be read, neither is shown.
    auto noTemplates = [] {
        return centredNote(u"Crea prima un modello preimpostato."_s, u"noTemplatesLabel"_s);
    };
    m_body = new AsyncBody(
        context,
        watchAll(supabaseFeeTemplatesProvider, supabaseChildrenProvider, supabaseFeeAutomationsProvider,
                 supabaseParentsProvider),
        [this](const QList<FeeTemplate>& templates, const QList<ChildProfile>& children,
               const QList<FeeAutomation>& automations, const QList<AppUser>& parents, QWidget* shown) {
            m_templates = templates;
            m_children = children;
            m_automations = automations;
            m_parents = parents;
            // The content is rebuilt only when the body is not showing it, on the first load or
            // after the error view replaced it. Rebuilding recreates the labels, filter and list
            // that showAll writes into.
            if (!m_content || shown != m_content) m_content = makeContent();
            fillFilter();
            showAll();
            return m_content.data();
        },
        {.error = AsyncBody::errorCard(u"Impossibile caricare le automazioni."_s), .empty = noTemplates},
        this);
    outer->addWidget(m_body);
    outer->addStretch(1);
}

QWidget* FeeAutomationsTab::makeContent() {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 12);

    // The counts, over every child of the school, and the filter under them.
    auto* card = new QWidget(content);
    card->setObjectName(u"automationStatsCard"_s);
    Style::surface(card, {.background = Palette::sky100, .radius = 16});
    auto* cardColumn = columnLayout(card, 12, {16, 14, 16, 14});
    auto* stats = new QHBoxLayout;
    // The order matters: showAll writes total, with and without into m_countLabels by index 0, 1
    // and 2.
    const QList<std::pair<QString, QRgb>> items{{u"Totale Alunni"_s, Palette::blue900},
                                                {u"Con Automazione"_s, AppTheme::successGreen},
                                                {u"Senza Automazione"_s, AppTheme::errorRed}};
    // Labels from content that has been replaced are dropped, so the indexes keep pointing at the
    // new card.
    m_countLabels.clear();
    for (const auto& [label, colour] : items) {
        auto* item = new QVBoxLayout;
        item->setSpacing(2);
        auto* value = themedLabel(u"0"_s, AppTheme::font(TextStyle::titleLarge), colour, card);
        value->setObjectName(u"statValueLabel"_s);
        value->setAlignment(Qt::AlignCenter);
        value->setAccessibleDescription(label);
        auto* name = themedLabel(label, AppTheme::font(TextStyle::caption), AppTheme::textGrey, card);
        name->setAlignment(Qt::AlignCenter);
        item->addWidget(value);
        item->addWidget(name);
        stats->addLayout(item, 1);
        m_countLabels.append(value);
    }
    cardColumn->addLayout(stats);
    auto* filterLabel =
        themedLabel(u"Filtra per stato automazione"_s, AppTheme::font(TextStyle::body, QFont::DemiBold),
                    AppTheme::textDark, card);
    m_filter = new IconComboBox(MaterialIcons::filter_list, card);
    m_filter->setObjectName(u"automationFilterComboBox"_s);
    m_filter->setAccessibleName(u"Filtra per stato automazione"_s);
    filterLabel->setBuddy(m_filter);
    // activated fires only on a user's choice. Items without data are ignored.
    connect(m_filter, &QComboBox::activated, this, [this](int index) {
        const QString value = m_filter->itemData(index).toString();
        if (!value.isEmpty()) setFilter(value);
    });
    cardColumn->addWidget(filterLabel);
    cardColumn->addWidget(m_filter);
    column->addWidget(card);

    m_force = new QPushButton(u"⚡ Forza Automazioni Ora"_s, content);
    m_force->setObjectName(u"forceAutomationsButton"_s);
    m_force->setMinimumHeight(50);
    Style::button(m_force, ButtonVariant::primary, {.colour = AppTheme::color(Palette::amber800)});
    writeOnPress(m_force, this, [this] { return force(); });
    column->addWidget(m_force);

    auto nobody = [] {
        return centredNote(u"Nessuna automazione trovata per i criteri di ricerca."_s,
                           u"noAutomationsLabel"_s);
    };
    m_list = new SearchableList<ChildAutomations>(
        {.id = [](const ChildAutomations& r) { return r.child.id; },
         .searchKey =
             [](const ChildAutomations& r) {
                 // A child is found by their first name, their last name or their parent's last
                 // name.
                 return r.child.childInfo.firstName + u'\n' + r.child.childInfo.lastName + u'\n' +
                        r.parentLastName;
             },
         .makeRow = [this](const ChildAutomations& r) { return makeRow(r); },
         .section = &sectionOf,
         .sectionTitle = [this](const QString& s) { return feeIssuing::familyTitle(m_familyNames.value(s)); },
         .look = {.spacing = 4,
                  .sectionObjectName = u"familyTitleLabel"_s,
                  .empty = nobody,
                  .noResults = nobody}},
        content);
    m_list->setObjectName(u"automationList"_s);
    // A search typed before this list existed is applied to it here.
    m_list->setSearchText(m_search);
    column->addWidget(m_list);
    return content;
}

// The text is kept in m_search so a rebuilt list starts with it.
void FeeAutomationsTab::setSearchText(const QString& text) {
    m_search = text;
    if (m_list) m_list->setSearchText(text);
}

QStringList FeeAutomationsTab::counts() const {
    QStringList texts;
    // There are no counts until the content has been built.
    if (!m_content) return texts;
    for (const QLabel* label : m_countLabels)
        texts.append(label->text());
    return texts;
}

void FeeAutomationsTab::setFilter(const QString& filter) {
    m_filterValue = filter;
    showAll();
}

// Example: the filter holds a template's id and that template is deleted. known is then false, and
// the filter goes back to all children. Any value that passes is present among the items, so
// findData finds it.
void FeeAutomationsTab::fillFilter() {
    // A template that went takes its filter with it.
    const bool known = m_filterValue == feeIssuing::allChildrenFilter ||
                       m_filterValue == feeIssuing::noAutomationFilter ||
                       std::any_of(m_templates.cbegin(), m_templates.cend(),
                                   [this](const FeeTemplate& t) { return t.id == m_filterValue; });
    if (!known) m_filterValue = feeIssuing::allChildrenFilter;
    // Signals are blocked while the items are replaced, so clearing and refilling do not look like
    // a choice.
    const QSignalBlocker quiet(m_filter);
    m_filter->clear();
    m_filter->addItem(u"Tutti gli alunni"_s, feeIssuing::allChildrenFilter);
    m_filter->addItem(u"Nessuna automazione assegnata"_s, feeIssuing::noAutomationFilter);
    m_filter->setItemData(1, AppTheme::color(AppTheme::errorRed), Qt::ForegroundRole);
    for (const FeeTemplate& t : m_templates)
        m_filter->addItem(u"Modello: "_s + t.name, t.id);
    m_filter->setCurrentIndex(m_filter->findData(m_filterValue));
}

void FeeAutomationsTab::showAll() {
    // The counts cover every child and automation whatever the filter. Only the rows below are
    // filtered.
    const feeIssuing::AutomationCounts counts = feeIssuing::countAutomations(m_children, m_automations);
    m_countLabels[0]->setText(QString::number(counts.total));
    m_countLabels[1]->setText(QString::number(counts.withAutomation));
    m_countLabels[2]->setText(QString::number(counts.withoutAutomation));

    QList<ChildAutomations> rows;
    m_familyNames.clear();
    for (const feeIssuing::Family& family : feeIssuing::familiesOf(m_children, m_parents)) {
        m_familyNames.insert(u"p:"_s + family.parentId, family.name);
        for (const ChildProfile& child : family.children) {
            if (!feeIssuing::passesFilter(child.id, m_automations, m_filterValue)) continue;
            QList<FeeAutomation> own;
            for (const FeeAutomation& a : m_automations)
                if (a.childId == child.id) own.append(a);
            const AppUser* parent = feeIssuing::parentOf(child, m_parents);
            // Each row carries the child's own automations, every template for its choice boxes,
            // and the parent's last name for the search, empty when no parent matches.
            rows.append({child, own, m_templates, parent ? parent->lastName : QString()});
        }
    }
    m_list->setItems(rows);
    // Section titles are refreshed after the items because m_familyNames was just refilled.
    m_list->refreshSections();
}

QWidget* FeeAutomationsTab::makeRow(const ChildAutomations& r) {
    const QString name = r.child.childInfo.fullName();
    auto* row = new ListTile(name);
    row->setObjectName(u"automationChildRow"_s);
    row->setFlat(true);
    row->titleLabel()->setObjectName(u"automationChildLabel"_s);

    auto* add = new QPushButton(u"+ Aggiungi"_s);
    add->setObjectName(u"addAutomationButton"_s);
    add->setAccessibleName(u"Aggiungi automazione a "_s + name);
    Style::button(add, ButtonVariant::text, {.size = ButtonSize::compact});
    const QString childId = r.child.id;
    // The id is copied into the lambda so the button keeps working after the row's data is gone.
    writeOnPress(add, this, [this, childId] { return this->add(childId); });
    row->setTrailing(add);

    auto* below = new QWidget;
    auto* lines = columnLayout(below, 6, {0, 4, 0, 0});
    if (r.automations.isEmpty()) {
        auto* none = themedLabel(u"Nessuna automazione attiva"_s, AppTheme::font(TextStyle::footnote),
                                 AppTheme::textGrey, below);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        none->setObjectName(u"noAutomationLabel"_s);
        lines->addWidget(none);
    }
    for (const FeeAutomation& automation : r.automations) {
        auto* line = new QHBoxLayout;
        auto* choice = new QComboBox(below);
        choice->setObjectName(u"automationTemplateComboBox"_s);
        choice->setAccessibleName(u"Modello"_s);
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(12);
        for (const FeeTemplate& t : r.templates)
            choice->addItem(feeIssuing::templateChoiceText(t), t.id);
        // A deleted template shows no choice.
        choice->setCurrentIndex(choice->findData(automation.templateId));
        // The automation is captured as the row showed it. choose builds its opened columns from
        // this copy.
        connect(choice, &QComboBox::activated, this, [this, choice, automation](int index) {
            const QString templateId = choice->itemData(index).toString();
            if (!templateId.isEmpty() && templateId != automation.templateId)
                runDetached(this, this->choose(automation, templateId));
        });
        QToolButton* drop = iconButton(MaterialIcons::close, u"Rimuovi automazione"_s,
                                       AppTheme::color(AppTheme::dangerRed), 20, below);
        drop->setObjectName(u"removeAutomationButton"_s);
        writeOnPress(drop, this, [this, automation, name] { return remove(automation, name); });
        line->addWidget(choice, 1);
        line->addWidget(drop);
        lines->addLayout(line);
    }
    row->setBelowSubtitles(below);
    return row;
}

// A StaleWriteError also reloads the automations, so the list shows what is stored. The container
// is taken by pointer before the await because the tab may be gone when work ends.
QCoro::Task<> FeeAutomationsTab::write(std::function<QCoro::Task<>()> work) {
    QPointer<FeeAutomationsTab> self(this);
    state::ProviderContainer* container = &m_context.container();
    try {
        co_await work();
    } catch (const std::exception& error) {
        if (dynamic_cast<const StaleWriteError*>(&error))
            container->invalidate(supabaseFeeAutomationsProvider);
        if (self) ErrorHandler::showError(this, error, u"Errore automazione: "_s);
        co_return;
    }
    container->invalidate(supabaseFeeAutomationsProvider);
}

QCoro::Task<> FeeAutomationsTab::add(QString childId) {
    // With no templates nothing is added. Otherwise the new automation uses the first template,
    // and the row's choice box can change it afterwards.
    if (m_templates.isEmpty()) co_return;
    state::ProviderContainer* container = &m_context.container();
    const QString templateId = m_templates.first().id;
    auto writing = write([container, childId, templateId]() -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(*container);
        if (!school) throw std::runtime_error("Profilo non trovato");
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        // The child and template ids are joined by a control character into one key per child and
        // template pair.
        const QString pressed = childId + QChar(0x1f) + templateId;
        const FeeAutomation fresh{QUuid::createUuid().toString(QUuid::WithoutBraces), school->schoolId,
                                  childId, templateId};
        // If an earlier send with this key got no answer, the same automation, with the same id,
        // is sent again. Otherwise a new one with a fresh UUID is sent.
        const FeeAutomation automation = unansweredAdds().kept(pressed).value_or(fresh);
        std::exception_ptr failure;
        try {
            co_await data.addFeeAutomation(automation);
        } catch (...) {
            failure = std::current_exception();
        }
        // The outcome is recorded whether the send succeeded or threw. The failure is then
        // rethrown so write shows it.
        unansweredAdds().rememberAnswer(pressed, automation, failure);
        if (failure) std::rethrow_exception(failure);
    });
    co_await std::move(writing);
}

QCoro::Task<> FeeAutomationsTab::choose(FeeAutomation automation, QString templateId) {
    state::ProviderContainer* container = &m_context.container();
    // The row as this list showed it: a template chosen meanwhile by someone else is not replaced unseen.
    const OpenedColumns opened(automation.toJson());
    automation.templateId = templateId;
    auto writing = write([container, automation, opened]() -> QCoro::Task<> {
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        co_await data.upsertFeeAutomation(automation, opened);
    });
    co_await std::move(writing);
}

QCoro::Task<> FeeAutomationsTab::remove(FeeAutomation automation, QString childName) {
    state::ProviderContainer* container = &m_context.container();
    const QString id = automation.id;
    // Removal does not go through write, so the work reloads the automations itself after the
    // delete.
    std::function<QCoro::Task<>()> work = [container, id]() -> QCoro::Task<> {
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        co_await data.deleteFeeAutomation(id);
        container->invalidate(supabaseFeeAutomationsProvider);
    };
    ConfirmDialogOptions question{.title = u"Rimuovi Automazione"_s,
                                  .text = u"Rimuovere questa automazione di "_s + childName + u"?"_s,
                                  .confirmLabel = u"Rimuovi"_s};
    auto removing = confirmedWrite(this, std::move(question), std::move(work), u"Automazione rimossa."_s);
    co_await std::move(removing);
}

QCoro::Task<> FeeAutomationsTab::force() {
    // The dialog's run is awaited, so this task ends only when the run does.
    auto running = ForceAutomationsDialog::open(this, m_context);
    co_await std::move(running);
}
