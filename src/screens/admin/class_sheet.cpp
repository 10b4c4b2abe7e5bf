/*
 * Builds the create-or-edit form for a class and writes it. The constructor lays out a name field,
 * the appearance picker and a progress save button, and hands them to a FormSave that guards them
 * during a write. The picker's changed signal keeps the name field's prefix icon and the button's
 * look in step. save checks the name, resolves the school for a new class, and fills a
 * SchoolClass. It then runs the insert or the guarded update through FormSave, and closes the
 * sheet only on success; an update that finds the class deleted turns the sheet into a creation
 * form.
 */
#include "screens/admin/class_sheet.h"

#include "screens/admin/class_appearance_picker.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/button_style.h"
#include "theme/class_choices.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/universal_icon.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClassSheet::ClassSheet(const ScreenContext& context, std::optional<SchoolClass> editing, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_editing(std::move(editing))
    , m_opened(m_editing ? OpenedColumns(m_editing->toUpdateJson()) : OpenedColumns())
    , m_newId(SchoolClass::newId(Clock::now().toMSecsSinceEpoch())) {
    setObjectName(u"ClassSheet"_s);
    SheetScaffold scaffold(this, m_editing ? u"Modifica Classe"_s : u"Nuova Classe"_s, QString(),
                           {.spacing = 16, .scrolls = true});
    QVBoxLayout* column = scaffold.column();

    m_name = new TextField(u"Nome della Classe"_s, u"classNameLineEdit"_s, scaffold.body());
    m_name->lineEdit()->setAccessibleName(u"Nome della Classe"_s);
    column->addWidget(m_name);

    // A new class starts on the first colour and the first icon of the choices.
    const QColor colour = m_editing ? m_editing->color : classColorChoices().constFirst();
    const IconDescriptor icon = m_editing ? m_editing->icon : classIconChoices().constFirst();
    m_picker = new ClassAppearancePicker(colour, icon, scaffold.body());
    column->addWidget(m_picker);
    if (m_editing) m_name->setText(m_editing->name);

    m_save = new ProgressButton(m_editing ? u"Salva Modifiche"_s : u"Crea Classe"_s, this);
    m_save->setObjectName(u"saveClassButton"_s);
    m_save->setMinimumHeight(52);
    m_save->setDefault(true);
    scaffold.footer()->addWidget(m_save);
    // save runs detached with the sheet as its context; the guard at the top of save drops a press
    // made while one is running.
    connect(m_save, &QPushButton::clicked, this, [this] { runDetached(this, save()); });

    m_saving = new FormSave(this, context, {});
    m_saving->guard({m_name, m_picker, m_save});
    m_saving->setBusyLook([this](bool busy) { m_save->setBusy(busy); });

    connect(m_picker, &ClassAppearancePicker::changed, this, &ClassSheet::showAppearance);
    // Draws the initial prefix icon and button look; later changes arrive through the picker's
    // changed signal.
    showAppearance();
}

void ClassSheet::showAppearance() {
    m_name->setPrefixIcon(IconData::from(m_picker->icon()), m_picker->colour());
    // The edit's button takes the class's colour as it is being chosen.
    Style::button(m_save, ButtonVariant::primary, {.colour = m_editing ? m_picker->colour() : QColor()});
}

QCoro::Task<> ClassSheet::save() {
    // Returns without effect while a write runs or while the button is disabled, which also covers
    // presses during the school lookup below.
    if (m_saving->isSaving() || !m_save->isEnabled()) co_return;
    // The sheet may be destroyed while suspended, so each resume checks self before touching
    // members.
    QPointer<ClassSheet> self(this);
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        Snackbar::show(this, u"Inserisci il nome della classe"_s);
        co_return;
    }
    state::ProviderContainer& container = m_context.container();
    SchoolClass schoolClass;
    if (m_editing) {
        // An edit starts from the stored class, so its id and school stay as they were.
        schoolClass = *m_editing;
    } else {
        // The button stays off while the profile is awaited too: a second click makes no second class.
        m_save->setEnabled(false);
        std::optional<SignedInSchool> school;
        try {
            school = co_await signedInSchool(container);
        } catch (const std::exception& error) {
            if (self) {
                m_save->setEnabled(true);
                ErrorHandler::showError(this, error);
            }
            co_return;
        }
        if (!self) co_return;
        m_save->setEnabled(true);
        // Without a signed-in school nothing is written and no message is shown.
        if (!school) co_return;
        schoolClass.id = m_newId;
        schoolClass.schoolId = school->schoolId;
    }
    schoolClass.name = name;
    schoolClass.color = m_picker->colour();
    schoolClass.icon = m_picker->icon();

    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    const bool isNew = !m_editing;
    // The write gets copies of the service, the class and the opened columns, so it never reads
    // the sheet's members. gone is shared so the write can report back after the sheet resumes.
    const OpenedColumns opened = m_opened;
    auto gone = std::make_shared<bool>(false);
    std::function<QCoro::Task<>()> write = [data, schoolClass, isNew, opened, gone,
                                            &container]() -> QCoro::Task<> {
        std::function<void()> reload = [&container] { container.invalidate(supabaseClassesProvider); };
        if (isNew) {
            co_await data.addClass(schoolClass, schoolClass.schoolId);
        } else {
            // reloadOnStale gets the same reload, and updateOrOffer gets gone together with the
            // message for a class deleted meanwhile.
            auto updating = reloadOnStale(data.updateClass(schoolClass, opened), reload);
            co_await updateOrOffer(std::move(updating), gone,
                                   u"La classe è stata eliminata nel frattempo da qualcun altro: premi «Crea "
                                   "Classe» per crearla di nuovo con questi dati, o chiudi."_s);
        }
        // The classes are read again after either write completes.
        reload();
    };
    auto running = m_saving->run(std::move(write));
    const bool saved = co_await std::move(running);
    if (!self) co_return;
    // m_opened is left as it was; with m_editing empty, the next save takes the new-class path
    // with m_newId and the signed-in school.
    if (*gone) {
        // What is typed stays: the next press makes it a new class.
        m_editing.reset();
        m_save->setText(u"Crea Classe"_s);
        showAppearance();
    }
    // Closes with true, the sheet's Result, only when FormSave reports success; otherwise the
    // sheet stays open with its input.
    if (saved) ModalOverlay::closeWith(this, true);
}
