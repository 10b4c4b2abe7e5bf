/*
 * Shows the school's fee templates under a create button. The AsyncBody reads
 * supabaseFeeTemplatesProvider and passes each result to build, which either keeps the shown list
 * or makes a SearchableList whose rows come from makeRow. The create and edit buttons both start
 * openTemplate: create passes no template, edit passes the row's own. The delete button goes
 * through remove, which asks before deleting and then invalidates the templates provider. The
 * search text is stored in m_search, so a list built later starts with the same filter.
 */
#include "screens/admin/fees/fee_templates_tab.h"

#include "screens/admin/fees/fee_template_dialog.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/fee_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/euro_format.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/icon_button.h"
#include "widgets/list_tile.h"
#include "widgets/press_once.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FeeTemplatesTab::FeeTemplatesTab(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"FeeTemplatesTab"_s);
    auto* column = columnLayout(this, 12, {0, 12, 0, 12});

    m_create = new QPushButton(u"Crea Nuovo Modello"_s, this);
    m_create->setObjectName(u"createTemplateButton"_s);
    m_create->setMinimumHeight(48);
    Style::button(m_create, ButtonVariant::primary);
    // A click handler cannot await, so the dialog's task is started with runDetached. std::nullopt
    // opens the dialog to create a template rather than edit one.
    connect(m_create, &QPushButton::clicked, this, [this] { runDetached(this, openTemplate(std::nullopt)); });
    column->addWidget(m_create);

    // The body calls build with the templates it read and the widget it shows now. A failed read
    // shows the error card instead, and no list is built.
    m_body = new AsyncBody(
        context, supabaseFeeTemplatesProvider,
        [this](const QList<FeeTemplate>& templates, QWidget* shown) { return build(templates, shown); },
        {.error = AsyncBody::errorCard(u"Impossibile caricare i modelli."_s)}, this);
    column->addWidget(m_body);
    column->addStretch(1);
}

void FeeTemplatesTab::setSearchText(const QString& text) {
    m_search = text;
    if (m_list) m_list->setSearchText(text);
}

QWidget* FeeTemplatesTab::build(const QList<FeeTemplate>& templates, QWidget* shown) {
    // When keepList accepts the widget already shown for these templates, that same widget is
    // returned and no new list is made.
    if (keepList(m_list, shown, templates)) return shown;
    m_list = new SearchableList<FeeTemplate>(
        {.id = [](const FeeTemplate& t) { return t.id; },
         .searchKey = [](const FeeTemplate& t) { return t.name; },
         .makeRow = [this](const FeeTemplate& t) { return makeRow(t); },
         .look = {.spacing = 4,
                  .empty = [] { return new QWidget; },
                  .noResults = [] { return centredNote(u"Nessun modello trovato."_s); }}});
    m_list->setObjectName(u"templateList"_s);
    m_list->setItems(templates);
    // A list made on a reload starts with the search already typed, not with an unfiltered list.
    m_list->setSearchText(m_search);
    return m_list;
}

QWidget* FeeTemplatesTab::makeRow(const FeeTemplate& feeTemplate) {
    auto* row = new ListTile(feeTemplate.name, {feeTemplate.description});
    row->setObjectName(u"templateRow"_s);
    row->titleLabel()->setObjectName(u"templateNameLabel"_s);
    // The amount, in the compact euro form, sits in a pill that leads the row.
    auto* pill = themedLabel(EuroFormat::compactSuffix(feeTemplate.amount),
                             AppTheme::font(TextStyle::body, QFont::Bold), Palette::blue900);
    pill->setObjectName(u"templateAmountLabel"_s);
    Style::surface(pill, {.background = Palette::sky100, .radius = 10, .padding = {10, 6, 10, 6}});
    row->setLeading(pill);

    auto* actions = new QWidget;
    auto* buttons = rowLayout(actions, 0);
    QToolButton* edit = iconButton(MaterialIcons::edit, u"Modifica "_s + feeTemplate.name,
                                   AppTheme::color(AppTheme::primary), 22, actions);
    edit->setObjectName(u"editTemplateButton"_s);
    connect(edit, &QToolButton::clicked, this,
            [this, feeTemplate] { runDetached(this, openTemplate(feeTemplate)); });
    QToolButton* bin = iconButton(MaterialIcons::delete_, u"Elimina "_s + feeTemplate.name,
                                  AppTheme::color(AppTheme::dangerRed), 22, actions);
    bin->setObjectName(u"deleteTemplateButton"_s);
    writeOnPress(bin, this, [this, feeTemplate] { return remove(feeTemplate); });
    buttons->addWidget(edit);
    buttons->addWidget(bin);
    row->setTrailing(actions);
    return row;
}

QCoro::Task<> FeeTemplatesTab::openTemplate(std::optional<FeeTemplate> edited) {
    // The bool that open yields (whether a template was saved) is not used here.
    auto opening = FeeTemplateDialog::open(this, m_context, std::move(edited));
    co_await std::move(opening);
}

QCoro::Task<> FeeTemplatesTab::remove(FeeTemplate feeTemplate) {
    state::ProviderContainer* container = &m_context.container();
    const QString id = feeTemplate.id;
    // The write captures only the container pointer and the id, not the tab or the whole template.
    // After the delete, it invalidates the templates provider, so readers of that provider, this
    // tab's body among them, read the list again.
    std::function<QCoro::Task<>()> write = [container, id]() -> QCoro::Task<> {
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        co_await data.deleteFeeTemplate(id);
        container->invalidate(supabaseFeeTemplatesProvider);
    };
    ConfirmDialogOptions question{.title = u"Elimina Modello"_s,
                                  .text = u"Eliminare il modello \""_s + feeTemplate.name +
                                          u"\"? Le automazioni che lo usano non genereranno più rette."_s,
                                  .confirmLabel = u"Elimina"_s};
    auto deleting = confirmedWrite(this, std::move(question), std::move(write), u"Modello eliminato."_s);
    co_await std::move(deleting);
}
