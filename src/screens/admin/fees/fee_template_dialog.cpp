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
#include "utils/euro_format.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/form_save.h"
#include "widgets/icon_combo_box.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A labelled choice of the days 1 to 31, whatever the length of the months.
IconComboBox* dayBox(const QString& label, const QString& objectName, const QString& itemPrefix,
                     QWidget* parent, QVBoxLayout* column) {
    auto* title =
        themedLabel(label, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, parent);
    auto* box = new IconComboBox(MaterialIcons::calendar_today, parent);
    box->setObjectName(objectName);
    box->setAccessibleName(label);
    for (int day = 1; day <= 31; ++day)
        box->addItem(itemPrefix + QString::number(day) + u" del mese"_s, day);
    title->setBuddy(box);
    column->addWidget(title);
    column->addWidget(box);
    return box;
}

} // namespace

FeeTemplateDialog::FeeTemplateDialog(const ScreenContext& context, std::optional<FeeTemplate> edited,
                                     QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_edited(std::move(edited)) {
    setObjectName(u"FeeTemplateDialog"_s);
    const QString heading = m_edited ? u"Modifica Modello"_s : u"Nuovo Modello Retta"_s;
    QVBoxLayout* outer =
        dialogColumn(this, MaterialIcons::description, AppTheme::color(AppTheme::primary), heading);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(wrappedLabel(
        u"Crea un modello riutilizzabile per generare rette più velocemente o per automatizzarle."_s,
        AppTheme::font(TextStyle::footnote), AppTheme::textGrey, content));

    m_name = new TextField(u"Nome Modello"_s, u"templateNameLineEdit"_s, content);
    m_name->setHint(u"es. Retta Base, Mensa..."_s);
    m_name->setValidator(TextField::required(u"Inserisci il nome del modello"_s));
    column->addWidget(m_name);
    m_amount = new TextField(u"Importo (€)"_s, u"templateAmountLineEdit"_s, content);
    m_amount->setPrefixIcon(MaterialIcons::euro);
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator([](const QString& text) {
        return feeIssuing::parseAmount(text) ? QString() : u"Importo non valido."_s;
    });
    column->addWidget(m_amount);
    m_description = new TextField(u"Causale in fattura"_s, u"templateDescriptionLineEdit"_s, content);
    m_description->setHint(u"es. Retta di {Mese}"_s);
    column->addWidget(m_description);

    auto* tip = wrappedLabel(u"💡 Suggerimento: usa la parola {Mese} per far inserire automaticamente il mese "
                             u"corrente (es: \"Mensa di {Mese}\")."_s,
                             AppTheme::font(TextStyle::footnote), Palette::blue900, content);
    tip->setObjectName(u"templateTipLabel"_s);
    Style::surface(tip, {.background = Palette::sky100, .radius = 10, .padding = {12, 10, 12, 10}});
    column->addWidget(tip);

    column->addWidget(themedLabel(u"Impostazioni Automazione"_s,
                                  AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                                  content));
    m_issueDay = dayBox(u"Giorno di Emissione"_s, u"issueDayComboBox"_s, QString(), content, column);
    m_dueDay = dayBox(u"Giorno di Scadenza"_s, u"dueDayComboBox"_s, u"Entro il "_s, content, column);

    const FeeTemplate start = m_edited.value_or(FeeTemplate{});
    if (m_edited) {
        m_name->setText(start.name);
        m_amount->setText(EuroFormat::plain(start.amount));
        m_description->setText(start.description);
    }
    m_issueDay->setCurrentIndex(m_issueDay->findData(start.issueDayOfMonth));
    m_dueDay->setCurrentIndex(m_dueDay->findData(start.dueDayOfMonth));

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

    m_saving = new FormSave(this, context, {.errorPrefix = u"Errore salvataggio modello: "_s});
    m_saving->guard({m_name, m_amount, m_description, m_issueDay, m_dueDay, m_save});
    m_saving->setBusyLook([this](bool busy) { m_save->setBusy(busy); });
}

QCoro::Task<bool> FeeTemplateDialog::open(QWidget* over, const ScreenContext& context,
                                          std::optional<FeeTemplate> edited) {
    AppUI::Builder build = [context, edited](ModalOverlay& dialog) -> QWidget* {
        auto* box = new FeeTemplateDialog(context, edited);
        QObject::connect(box, &FeeTemplateDialog::cancelled, &dialog, [&dialog] { dialog.dismiss(); });
        QObject::connect(box, &FeeTemplateDialog::saved, &dialog, [&dialog] { dialog.closeWith(true); });
        return box;
    };
    auto shown = AppUI::showDialog(over, std::move(build), {.width = 460});
    const std::optional<QVariant> result = co_await std::move(shown);
    co_return result && result->toBool();
}

QCoro::Task<> FeeTemplateDialog::save() {
    if (m_saving->isSaving()) co_return;
    if (!TextField::validateAll({m_name, m_amount})) co_return;
    QPointer<FeeTemplateDialog> self(this);
    state::ProviderContainer* container = &m_context.container();
    FeeTemplate record = m_edited.value_or(FeeTemplate{});
    record.name = m_name->text().trimmed();
    record.amount = feeIssuing::parseAmount(m_amount->text()).value_or(0.0);
    record.description = m_description->text().trimmed();
    record.issueDayOfMonth = m_issueDay->currentData().toInt();
    record.dueDayOfMonth = m_dueDay->currentData().toInt();
    const bool editing = m_edited.has_value();

    std::function<QCoro::Task<>()> write = [container, record, editing]() mutable -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(*container);
        if (!school) throw std::runtime_error("Profilo non trovato");
        record.schoolId = school->schoolId;
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        if (editing) {
            std::function<void()> reload = [container] {
                container->invalidate(supabaseFeeTemplatesProvider);
            };
            auto updating = reloadOnStale(data.updateFeeTemplate(record), reload);
            co_await std::move(updating);
        } else
            co_await data.addFeeTemplate(record);
        container->invalidate(supabaseFeeTemplatesProvider);
    };
    auto saving = m_saving->run(std::move(write));
    const bool done = co_await std::move(saving);
    if (self && done) Q_EMIT saved();
}
