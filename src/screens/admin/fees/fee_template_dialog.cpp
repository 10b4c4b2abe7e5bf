/*
 * Builds the dialog that creates or edits a fee template, and saves it. A static field table links
 * each form key to a FeeTemplate member, its validator and its look. The constructor places those
 * fields around a tip and an automation heading, and save() reads them back into a record and
 * hands the write to a FormSave. open() shows the dialog in a modal overlay and resolves to true
 * only after a save succeeds. An edit whose template has vanished from the server turns the dialog
 * into a "new" one for the next press.
 */
#include "screens/admin/fees/fee_template_dialog.h"

#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/fee_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/fee_issuing.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/dialog_column.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/icon_combo_box.h"
#include "widgets/progress_button.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The days 1 to 31, whatever the length of the months.
QList<FieldChoice> days(const QString& prefix) {
    // Every day from 1 to 31 is offered, each carrying its day number as its value. For example,
    // prefix "Entro il " and day 5 give the label "Entro il 5 del mese" with value 5.
    QList<FieldChoice> choices;
    for (int day = 1; day <= 31; ++day)
        choices.append({prefix + QString::number(day) + u" del mese"_s, day});
    return choices;
}

// A choice field whose list comes from days().
FieldLook dayLook(const QString& prefix) {
    return {.kind = FieldKind::choice, .choices = days(prefix)};
}

const QList<FormField<FeeTemplate>>& templateFieldTable() {
    // Built on the first call and shared by every dialog afterwards. The keys here are the strings
    // that widget(), field() and control() look up, so a renamed key must be renamed at those
    // calls too.
    static const QList<FormField<FeeTemplate>> table{
        {.key = u"templateName"_s,
         .label = u"Nome Modello"_s,
         .member = &FeeTemplate::name,
         .validator = TextField::required(u"Inserisci il nome del modello"_s),
         .look = {.hint = u"es. Retta Base, Mensa..."_s}},
        {.key = u"templateAmount"_s,
         .label = u"Importo (€)"_s,
         .icon = MaterialIcons::euro,
         .member = &FeeTemplate::amount,
         .validator =
             [](const QString& text) {
                 // The amount counts as valid only when parseAmount yields a value; an empty error
                 // string means the field passes.
                 return feeIssuing::parseAmount(text) ? QString() : u"Importo non valido."_s;
             },
         .look = {.kind = FieldKind::money}},
        {.key = u"templateDescription"_s,
         .label = u"Causale in fattura"_s,
         .member = &FeeTemplate::description,
         .look = {.hint = u"es. Retta di {Mese}"_s}},
        {.key = u"issueDay"_s,
         .label = u"Giorno di Emissione"_s,
         .icon = MaterialIcons::calendar_today,
         .member = &FeeTemplate::issueDayOfMonth,
         .look = dayLook(QString())},
        {.key = u"dueDay"_s,
         .label = u"Giorno di Scadenza"_s,
         .icon = MaterialIcons::calendar_today,
         .member = &FeeTemplate::dueDayOfMonth,
         .look = dayLook(u"Entro il "_s)},
    };
    return table;
}

} // namespace

// m_opened keeps the edited record's JSON as it was when the dialog opened, and it is handed to
// updateFeeTemplate along with the changed record. m_newId is drawn once per dialog, so every
// press of a new template's save button writes under the same id.
FeeTemplateDialog::FeeTemplateDialog(const ScreenContext& context, std::optional<FeeTemplate> edited,
                                     QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_edited(std::move(edited))
    , m_opened(m_edited ? OpenedColumns(m_edited->toJson()) : OpenedColumns())
    , m_newId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectName(u"FeeTemplateDialog"_s);
    const QString heading = m_edited ? u"Modifica Modello"_s : u"Nuovo Modello Retta"_s;
    QVBoxLayout* outer =
        dialogColumn(this, MaterialIcons::description, AppTheme::color(AppTheme::primary), heading);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 10);
    column->addWidget(wrappedLabel(
        u"Crea un modello riutilizzabile per generare rette più velocemente o per automatizzarle."_s,
        AppTheme::font(TextStyle::footnote), AppTheme::textGrey, content));

    m_fields = std::make_unique<FormFields<FeeTemplate>>(templateFieldTable(), content);
    // A new template starts from a default FeeTemplate, and an edit starts from the record being
    // edited.
    m_fields->setValue(m_edited.value_or(FeeTemplate{}));
    // Only the name, amount and description go above the tip. The two day fields are added after
    // the automation heading, so each key is placed exactly once.
    for (const QString& key : {u"templateName"_s, u"templateAmount"_s, u"templateDescription"_s})
        column->addWidget(m_fields->widget(key));

    auto* tip = wrappedLabel(u"💡 Suggerimento: usa la parola {Mese} per far inserire automaticamente il mese "
                             u"corrente (es: \"Mensa di {Mese}\")."_s,
                             AppTheme::font(TextStyle::footnote), Palette::blue900, content);
    tip->setObjectName(u"templateTipLabel"_s);
    Style::surface(tip, {.background = Palette::sky100, .radius = 10, .padding = {12, 10, 12, 10}});
    column->addWidget(tip);

    column->addWidget(themedLabel(u"Impostazioni Automazione"_s,
                                  AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                                  content));
    column->addWidget(m_fields->widget(u"issueDay"_s));
    column->addWidget(m_fields->widget(u"dueDay"_s));

    // Only the form content scrolls; the buttons are added to the outer column, so they stay
    // visible below it.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(u"Annulla"_s, this);
    m_cancel->setObjectName(u"templateCancelButton"_s);
    Style::button(m_cancel, ButtonVariant::text,
                  {.colour = AppTheme::color(AppTheme::textGrey), .size = ButtonSize::compact});
    ModalOverlay::markCancelButton(m_cancel);
    // Cancelling only emits cancelled; open() is what turns that signal into a dismissal of the
    // overlay.
    connect(m_cancel, &QPushButton::clicked, this, &FeeTemplateDialog::cancelled);
    m_save = new ProgressButton(m_edited ? u"Aggiorna"_s : u"Salva Modello"_s, this);
    m_save->setObjectName(u"saveTemplateButton"_s);
    Style::button(m_save, ButtonVariant::primary,
                  {.colour = AppTheme::color(Palette::blue900), .size = ButtonSize::compact});
    m_save->setDefault(true);
    m_save->setAction([this] { return save(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    // The fields and the save button are handed to m_saving's guard, and m_saving's busy state
    // drives the save button's spinner through setBusy.
    m_saving = new FormSave(this, context, {.errorPrefix = u"Errore salvataggio modello: "_s});
    m_saving->guard(m_fields->widgets());
    m_saving->guard(m_save);
    m_saving->setBusyLook([this](bool busy) { m_save->setBusy(busy); });
}

FeeTemplateDialog::~FeeTemplateDialog() = default;

TextField* FeeTemplateDialog::nameField() const {
    return m_fields->field(u"templateName"_s);
}

TextField* FeeTemplateDialog::amountField() const {
    return m_fields->field(u"templateAmount"_s);
}

TextField* FeeTemplateDialog::descriptionField() const {
    return m_fields->field(u"templateDescription"_s);
}

IconComboBox* FeeTemplateDialog::issueDayBox() const {
    return m_fields->control<IconComboBox>(u"issueDay"_s);
}

IconComboBox* FeeTemplateDialog::dueDayBox() const {
    return m_fields->control<IconComboBox>(u"dueDay"_s);
}

QCoro::Task<bool> FeeTemplateDialog::open(QWidget* over, const ScreenContext& context,
                                          std::optional<FeeTemplate> edited) {
    // A new dialog is built each time the overlay is shown. Its cancelled signal dismisses the
    // overlay, and its saved signal closes the overlay with true.
    AppUI::Builder build = [context, edited](ModalOverlay& dialog) -> QWidget* {
        auto* box = new FeeTemplateDialog(context, edited);
        QObject::connect(box, &FeeTemplateDialog::cancelled, &dialog, [&dialog] { dialog.dismiss(); });
        QObject::connect(box, &FeeTemplateDialog::saved, &dialog, [&dialog] { dialog.closeWith(true); });
        return box;
    };
    auto shown = AppUI::showDialog(over, std::move(build), {.width = 460});
    const std::optional<QVariant> result = co_await std::move(shown);
    // A dismissal, or any result that is not true, resolves to false.
    co_return result && result->toBool();
}

QCoro::Task<> FeeTemplateDialog::save() {
    // A press while a write is still running, or with a field that fails its validator, does
    // nothing.
    if (m_saving->isSaving()) co_return;
    if (!m_fields->validate()) co_return;
    // The dialog can be destroyed while the write is awaited, so the guarded pointer is checked
    // before any member is touched afterwards.
    QPointer<FeeTemplateDialog> self(this);
    state::ProviderContainer* container = &m_context.container();
    // The form's values are read over the edited record, or over a blank record for a new
    // template.
    FeeTemplate record = m_fields->value(m_edited.value_or(FeeTemplate{}));
    record.name = record.name.trimmed();
    record.description = record.description.trimmed();
    const bool editing = m_edited.has_value();
    // An edit keeps the record's own id.
    if (!editing) record.id = m_newId;
    const OpenedColumns opened = m_opened;
    // The write closure takes copies of everything it needs plus this shared flag, which is passed
    // to updateOrOffer and read again after the run.
    auto gone = std::make_shared<bool>(false);

    std::function<QCoro::Task<>()> write = [container, record, editing, opened,
                                            gone]() mutable -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(*container);
        // Without a signed-in school the write ends with this error.
        if (!school) throw std::runtime_error("Profilo non trovato");
        // The school id always comes from the signed-in school, never from the form.
        record.schoolId = school->schoolId;
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        if (editing) {
            // Invalidating the templates provider is handed to reloadOnStale as the reload action
            // for the update.
            std::function<void()> reload = [container] {
                container->invalidate(supabaseFeeTemplatesProvider);
            };
            auto updating = reloadOnStale(data.updateFeeTemplate(record, opened), reload);
            co_await updateOrOffer(
                std::move(updating), gone,
                u"Questo modello è stato eliminato nel frattempo da qualcun altro: premi di "
                "nuovo «Aggiorna» per salvarlo come nuovo modello, o chiudi."_s);
        } else
            co_await data.addFeeTemplate(record);
        // After either kind of write, the templates provider is invalidated so that lists showing
        // templates read them again.
        container->invalidate(supabaseFeeTemplatesProvider);
    };
    auto saving = m_saving->run(std::move(write));
    const bool done = co_await std::move(saving);
    if (!self) co_return;
    // What is typed stays: the next press saves it as a new template.
    if (*gone) m_edited.reset();
    // Only a completed write emits saved, which open() turns into a close with true.
    if (done) Q_EMIT saved();
}
