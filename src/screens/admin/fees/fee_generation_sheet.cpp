/*
 * Shows a sheet that issues one fee to chosen children: a form with the reason, the amount, the
 * due date and the IBAN, then the recipients grouped by family. The children and their parents
 * load through an AsyncBody, while classes and the school tenant arrive through listenValue.
 * showRecipients turns these into m_families, and showFound filters them by the search into
 * m_list. The choice is the list of child ids in m_selected; toggle, toggleFamily and toggleAll
 * change it, then showTicks and showSelection bring the boxes and button texts into line with it.
 * generate checks the form, builds one SchoolFee per selected child, inserts them, reports how
 * many were new and closes the sheet.
 */
#include "screens/admin/fees/fee_generation_sheet.h"

#include "services/data/supabase_data_service.h"
#include "services/platform/app_paths.h"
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
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "utils/search_fold.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/expansion_card.h"
#include "widgets/form_fields.h"
#include "widgets/initial_avatar.h"
#include "widgets/list_tile.h"
#include "widgets/listen_value.h"
#include "widgets/notice.h"
#include "widgets/progress_button.h"
#include "widgets/section_header.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used both as the warning under the IBAN field and as the error when generating without an IBAN.
const QString noIbanText = u"Manca l'IBAN di accredito: inseriscilo nel Profilo Scuola."_s;

QString generateLabel(qsizetype count) {
    // Three selected children give "GENERA E INVIA 3 RETTE"; the constructor starts it at zero.
    return u"GENERA E INVIA "_s + QString::number(count) + u" RETTE"_s;
}

QString classLine(const FeeGenerationSheet::Recipient& r) {
    // A child without a class name shows "Nessuna".
    return u"Classe: "_s + (r.className.isEmpty() ? u"Nessuna"_s : r.className);
}

QString familySubtitle(const FeeGenerationSheet::RecipientFamily& family) {
    return QString::number(family.children.size()) +
           u" Bambini - Seleziona singolarmente per importi diversi"_s;
}

// The tick of a whole family: ticked when all its children shown are, partly when some are.
Qt::CheckState familyTick(const FeeGenerationSheet::RecipientFamily& family, const QStringList& selected) {
    // The count runs over the family as passed in, which during a search holds only the children
    // shown; 2 of 3 ticked gives PartiallyChecked, and none gives Unchecked.
    qsizetype ticked = 0;
    for (const auto& r : family.children)
        if (selected.contains(r.child.id)) ++ticked;
    if (ticked == 0) return Qt::Unchecked;
    return ticked == family.children.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// What was really made: a child who had this fee for this month already is counted apart.
QString issuedText(int made, int existing) {
    const QString held = existing == 1 ? u"1 esisteva già per questo mese."_s
                                       : QString::number(existing) + u" esistevano già per questo mese."_s;
    // With made 0 and existing 2 this gives "Nessuna nuova retta: 2 esistevano già per questo
    // mese.".
    if (made == 0) return u"Nessuna nuova retta: "_s + held;
    const QString issued = u"Generate "_s + QString::number(made) + u" nuove rette!"_s;
    // With made 2 and existing 1: "Generate 2 nuove rette! 1 esisteva già per questo mese."; with
    // existing 0 only the first sentence.
    return existing > 0 ? issued + u" "_s + held : issued;
}

using GenerationTyped = FeeGenerationSheet::Typed;

const QList<FormField<GenerationTyped>>& generationFieldTable() {
    // A static table, made once and shared by every sheet; the keys "reason", "amount", "due" and
    // "iban" are the ones the field getters below look up.
    static const QList<FormField<GenerationTyped>> table{
        {u"reason"_s, u"Causale"_s, MaterialIcons::description, false, &GenerationTyped::reason},
        {.key = u"amount"_s,
         .label = u"Importo (€)"_s,
         .icon = MaterialIcons::euro,
         .member = &GenerationTyped::amount,
         .look = {.kind = FieldKind::money}},
        {.key = u"due"_s,
         .label = u"Scadenza"_s,
         .icon = MaterialIcons::calendar_today,
         .member = &GenerationTyped::due,
         .look = {.kind = FieldKind::date,
                  .dateRange =
                      [] {
                          // Computed on each call, from today to 365 days ahead, so the picker
                          // follows the clock rather than the day the table was made.
                          const QDate today = Clock::today();
                          return std::pair{today, today.addDays(365)};
                      }}},
        {u"iban"_s, u"IBAN di Accredito"_s, MaterialIcons::account_balance, false, &GenerationTyped::iban},
    };
    return table;
}

} // namespace

FeeGenerationSheet::FeeGenerationSheet(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_dueDate(Clock::now().addDays(30)) {
    setObjectName(u"FeeGenerationSheet"_s);
    SheetScaffold scaffold(this, u"Genera Nuove Rette"_s, QString(),
                           {.titleStyle = TextStyle::headline,
                            .icon = IconData::material(MaterialIcons::add),
                            .iconColour = AppTheme::color(AppTheme::primary),
                            .spacing = 12,
                            .scrolls = true});
    QWidget* body = scaffold.body();
    QVBoxLayout* column = scaffold.column();

    m_fields = std::make_unique<FormFields<GenerationTyped>>(generationFieldTable(), body);
    // The starting value: the reason "Retta Mensile" and the day of m_dueDate; the amount is set
    // just after as text.
    m_fields->setValue({.reason = u"Retta Mensile"_s, .due = m_dueDate.date()});
    amountField()->setText(u"270"_s); // as typed, not "270.00"
    // A picked day is due at its start; the first one keeps the time the sheet was opened.
    m_fields->onChange(u"due"_s, this, [this] { m_dueDate = QDateTime(m_fields->value().due, QTime(0, 0)); });
    column->addWidget(reasonField());
    auto* amountAndDue = new QHBoxLayout;
    amountAndDue->setSpacing(12);
    amountAndDue->addWidget(amountField(), 1);
    amountAndDue->addWidget(dueField(), 1);
    column->addLayout(amountAndDue);
    column->addWidget(ibanField());
    // In Qt, textEdited comes only from the user's own edits, so setTenant filling the field does
    // not set m_ibanTyped.
    connect(ibanField()->lineEdit(), &QLineEdit::textEdited, this, [this] { m_ibanTyped = true; });
    // Any change to the IBAN, typed or filled in, decides again whether the warning shows.
    m_fields->onChange(u"iban"_s, this, [this] { showIbanNote(); });

    // Shown while the IBAN is empty: the school profile is where the school's own is kept.
    auto* ibanNote = new Notice(noIbanText, Notice::warning(), body);
    m_ibanNote = ibanNote;
    ibanNote->setObjectName(u"ibanNote"_s);
    ibanNote->textLabel()->setObjectName(u"ibanNoteLabel"_s);
    QPushButton* openProfile = ibanNote->setAction(u"Profilo Scuola"_s);
    openProfile->setObjectName(u"openSchoolProfileButton"_s);
    connect(openProfile, &QPushButton::clicked, this, &FeeGenerationSheet::openSchoolProfile);
    column->addWidget(m_ibanNote);

    auto* heading = new SectionHeader(u"Seleziona Destinatari"_s, body);
    m_selectAll = new QPushButton(u"Seleziona Tutti"_s, heading);
    m_selectAll->setObjectName(u"selectAllButton"_s);
    Style::button(m_selectAll, ButtonVariant::text, {.size = ButtonSize::compact});
    // One button both selects and deselects; showSelection sets which text it shows.
    connect(m_selectAll, &QPushButton::clicked, this, &FeeGenerationSheet::toggleAll);
    heading->addTrailing(m_selectAll);
    column->addSpacing(4);
    column->addWidget(heading);

    m_search = TextField::searchBox(u"recipientSearchLineEdit"_s, u"Cerca per bambino o famiglia..."_s, body);
    column->addWidget(m_search);

    connect(m_search, &TextField::textChanged, this, [this](const QString& text) {
        // The search is trimmed: blanks alone show every child.
        const QString term = searchFold(text.trimmed());
        if (term == m_term) return;
        // opened is true only when the term turns from empty to non-empty or back: "" to "ro"
        // opens the tiles, while "ro" to "ros" leaves them as they were.
        const bool opened = term.isEmpty() != m_term.isEmpty();
        m_term = term;
        showFound();
        // The tiles open while searching and close again once the search is emptied.
        if (opened && m_list)
            for (const RecipientFamily& family : m_list->items())
                if (auto* tile = qobject_cast<ExpansionCard*>(m_list->rowFor(family.parentId)))
                    tile->setExpanded(!m_term.isEmpty());
    });

    m_generate = new ProgressButton(generateLabel(0), this);
    m_generate->setObjectName(u"generateFeesButton"_s);
    m_generate->setMinimumHeight(56);
    Style::button(m_generate, ButtonVariant::primary);
    // showSelection keeps the label in line with the choice; a press runs generate.
    m_generate->setAction([this] { return generate(); });
    scaffold.footer()->addWidget(m_generate);

    // The children and their parents are the recipients: while they load, and when they cannot be read,
    // neither tiles nor "Nessun bambino trovato.".
    m_body = new AsyncBody(
        context, watchAll(supabaseChildrenProvider, supabaseParentsProvider),
        [this](const QList<ChildProfile>& children, const QList<AppUser>& parents, QWidget* shown) {
            // The body passes the widget it shows now, so recipientsView can hand back the same
            // list instead of a new one.
            return recipientsView(children, parents, shown);
        },
        {.error = AsyncBody::errorCard(u"Impossibile caricare i destinatari."_s)}, body);
    column->addWidget(m_body);
    column->addStretch(1);

    state::ProviderContainer& container = context.container();
    // Classes refill the rows with their names; the tenant may fill the IBAN.
    listenValue(container, supabaseClassesProvider, this, &FeeGenerationSheet::setClasses);
    listenValue(container, currentSchoolTenantProvider, this, &FeeGenerationSheet::setTenant);
    // Run once so the warning matches the field's starting, empty IBAN.
    showIbanNote();
}

FeeGenerationSheet::~FeeGenerationSheet() = default;

QWidget* FeeGenerationSheet::recipientsView(const QList<ChildProfile>& children,
                                            const QList<AppUser>& parents, QWidget* shown) {
    m_children = children;
    m_parents = parents;
    // A child that left the school is no longer a recipient.
    m_selected.removeIf([&](const QString& id) {
        return std::none_of(children.cbegin(), children.cend(),
                            [&](const ChildProfile& c) { return c.id == id; });
    });
    // The list on screen keeps its tiles (opened, ticked, scrolled) across reloads.
    if (!m_list || shown != m_list) {
        auto nobody = [] { return centredNote(u"Nessun bambino trovato."_s, u"noRecipientsLabel"_s); };
        // No search of its own: a family is shown with the children the search leaves in it.
        m_list = new SearchableList<RecipientFamily>(
            {.id = [](const RecipientFamily& f) { return f.parentId; },
             .makeRow = [this](const RecipientFamily& f) { return makeTile(f); },
             .updateRow =
                 [this](QWidget* tile, const RecipientFamily& f) {
                     fillTile(tile, f);
                     return true;
                 },
             .look = {.spacing = 6, .empty = nobody, .noResults = nobody}});
        m_list->setObjectName(u"recipientList"_s);
    }
    // showRecipients rebuilds m_families and pushes the filtered families into the list returned
    // here.
    showRecipients();
    return m_list;
}

void FeeGenerationSheet::setClasses(const QList<SchoolClass>& classes) {
    // Classes can arrive before or after the recipients; each arrival rebuilds the rows so the
    // class lines follow.
    m_classes = classes;
    showRecipients();
}

void FeeGenerationSheet::setTenant(const std::optional<SchoolTenant>& tenant) {
    // What the administrator typed stays; the school's own IBAN only fills an untouched field.
    if (m_ibanTyped || !tenant) return;
    // The tenant's IBAN, trimmed, or an empty text when it has none.
    ibanField()->setText(tenant->iban.value_or(QString()).trimmed());
}

void FeeGenerationSheet::showRecipients() {
    m_families.clear();
    // Each child gets its parent's last name, empty without a parent account, and its class name,
    // empty without an assigned class or a matching one.
    for (const feeIssuing::Family& family : feeIssuing::familiesOf(m_children, m_parents)) {
        RecipientFamily shown{family.parentId, family.name, {}};
        for (const ChildProfile& child : family.children) {
            const AppUser* parent = feeIssuing::parentOf(child, m_parents);
            QString className;
            // A linear scan; if two classes shared an id, the last one would name the child.
            for (const SchoolClass& schoolClass : m_classes)
                if (child.assignedClassId && schoolClass.id == *child.assignedClassId)
                    className = schoolClass.name;
            shown.children.append({child, parent ? parent->lastName : QString(), className});
        }
        m_families.append(shown);
    }
    showFound();
}

void FeeGenerationSheet::showFound() {
    QList<RecipientFamily> found;
    for (const RecipientFamily& family : std::as_const(m_families)) {
        RecipientFamily kept{family.parentId, family.name, {}};
        for (const Recipient& r : family.children) {
            // The names are folded like m_term, so this is a folded substring test on first name,
            // last name or parent's last name; an empty term keeps every child.
            const bool matches = m_term.isEmpty() ||
                                 searchFold(r.child.childInfo.firstName).contains(m_term) ||
                                 searchFold(r.child.childInfo.lastName).contains(m_term) ||
                                 searchFold(r.parentLastName).contains(m_term);
            if (matches) kept.children.append(r);
        }
        // A family with no child left by the search is not shown at all.
        if (kept.children.isEmpty()) continue;
        // Without its parent among the accounts, a family is named after its first child shown.
        if (family.children.constFirst().parentLastName.isEmpty())
            kept.name = kept.children.constFirst().child.childInfo.lastName;
        found.append(kept);
    }
    // m_list is null until the body first shows recipients; until then the families stay only in
    // m_families.
    if (m_list) m_list->setItems(found);
    showSelection();
}

qsizetype FeeGenerationSheet::shownChildCount() const {
    qsizetype count = 0;
    if (!m_list) return count;
    // Counts the children in the filtered list, not all the school's children.
    for (const RecipientFamily& family : m_list->items())
        count += family.children.size();
    return count;
}

QWidget* FeeGenerationSheet::makeTile(const RecipientFamily& family) {
    auto* tile = new ExpansionCard(QString());
    tile->setObjectName(u"recipientFamilyTile"_s);
    tile->titleLabel()->setObjectName(u"familyTitleLabel"_s);
    Style::textColour(tile->titleLabel(), AppTheme::color(Palette::blue800));
    auto* tick = new QCheckBox;
    tick->setObjectName(u"familyCheckBox"_s);
    tile->setHeaderTrailing(tick);
    const QString id = family.parentId;
    // clicked comes only from user clicks; fillTile and showTicks set the state under a signal
    // blocker.
    connect(tick, &QCheckBox::clicked, this, [this, id, tick] {
        // A click on a partly ticked family ticks it whole.
        toggleFamily(id, tick->checkState() != Qt::Unchecked);
    });
    // A tile made during a search starts open, like the tiles the search opened.
    tile->setExpanded(!m_term.isEmpty());
    fillTile(tile, family);
    return tile;
}

void FeeGenerationSheet::fillTile(QWidget* row, const RecipientFamily& family) {
    auto* tile = static_cast<ExpansionCard*>(row);
    const QString title = feeIssuing::familyTitle(family.name);
    tile->setTitle(title);
    tile->setSubtitle(familySubtitle(family));
    if (auto* tick = tile->findChild<QCheckBox*>(u"familyCheckBox"_s)) {
        tick->setAccessibleName(u"Seleziona "_s + title);
        // Blocked so that refreshing the tick does not run toggleFamily.
        const QSignalBlocker quiet(tick);
        tick->setCheckState(familyTick(family, m_selected));
    }
    // The body is made when needed from the captured family, so its rows show the family as of the
    // last refill.
    tile->setBodyMaker([this, family] { return familyRows(family); });
}

QWidget* FeeGenerationSheet::familyRows(const RecipientFamily& family) {
    auto* rows = new QWidget;
    auto* column = columnLayout(rows, 6, {8, 0, 8, 8});
    for (const Recipient& r : family.children)
        column->addWidget(childRow(r));
    return rows;
}

QWidget* FeeGenerationSheet::childRow(const Recipient& r) {
    const QString name = r.child.childInfo.fullName();
    auto* row = new ListTile(name, {classLine(r)});
    row->setObjectName(u"recipientRow"_s);
    row->setFlat(true);
    row->setLeading(new InitialAvatar(r.child.childInfo.firstName.left(1).toUpper(),
                                      AppTheme::color(AppTheme::primary), 40, 0.15));
    // The first subtitle is the class line.
    row->subtitleLabels().constFirst()->setObjectName(u"recipientClassLabel"_s);
    auto* box = new QCheckBox;
    box->setObjectName(u"recipientCheckBox"_s);
    box->setAccessibleName(name);
    // The id kept as a property is how showTicks knows which child each box stands for.
    box->setProperty("childId", r.child.id);
    box->setChecked(m_selected.contains(r.child.id));
    row->setTrailing(box);
    row->titleLabel()->setBuddy(box);
    const QString id = r.child.id;
    // Blocked during showTicks, so only the user's ticks and row clicks reach toggle.
    connect(box, &QCheckBox::toggled, this, [this, id](bool ticked) { toggle(id, ticked); });
    row->setClickable(true);
    // A click anywhere on the row flips the box, which then runs toggle through toggled.
    connect(row, &PremiumCard::clicked, box, &QCheckBox::toggle);
    return row;
}

void FeeGenerationSheet::toggle(const QString& childId, bool ticked) {
    // Removed before being appended, so an id appears at most once however many times it is
    // ticked.
    m_selected.removeAll(childId);
    if (ticked) m_selected.append(childId);
    showTicks();
    showSelection();
}

void FeeGenerationSheet::toggleFamily(const QString& parentId, bool ticked) {
    if (!m_list) return;
    // Only the children the search shows in that family change; hidden siblings keep their state.
    for (const RecipientFamily& family : m_list->items()) {
        if (family.parentId != parentId) continue;
        for (const Recipient& r : family.children) {
            m_selected.removeAll(r.child.id);
            if (ticked) m_selected.append(r.child.id);
        }
    }
    showTicks();
    showSelection();
}

void FeeGenerationSheet::showTicks() {
    if (!m_list) return;
    for (const RecipientFamily& family : m_list->items()) {
        // A tile the list has not made yet is skipped; fillTile sets its tick when it is made.
        QWidget* tile = m_list->rowFor(family.parentId);
        if (!tile) continue;
        if (auto* tick = tile->findChild<QCheckBox*>(u"familyCheckBox"_s)) {
            const QSignalBlocker quiet(tick);
            tick->setCheckState(familyTick(family, m_selected));
        }
        // Reaches only the child rows already built in the tile's body.
        for (QCheckBox* box : tile->findChildren<QCheckBox*>(u"recipientCheckBox"_s)) {
            const QSignalBlocker quiet(box);
            box->setChecked(m_selected.contains(box->property("childId").toString()));
        }
    }
}

void FeeGenerationSheet::toggleAll() {
    // Every child of the school, also those the search hides.
    if (!m_children.isEmpty() && m_selected.size() == m_children.size()) {
        m_selected.clear();
    } else {
        for (const ChildProfile& child : m_children)
            if (!m_selected.contains(child.id)) m_selected.append(child.id);
    }
    showTicks();
    showSelection();
}

void FeeGenerationSheet::showSelection() {
    // The same count rule as toggleAll, so the button's text always tells what its next press
    // does.
    const bool all = !m_children.isEmpty() && m_selected.size() == m_children.size();
    m_selectAll->setText(all ? u"Deseleziona Tutti"_s : u"Seleziona Tutti"_s);
    m_generate->setText(generateLabel(m_selected.size()));
}

void FeeGenerationSheet::showIbanNote() {
    // An IBAN of blanks alone counts as empty.
    m_ibanNote->setVisible(ibanField()->text().trimmed().isEmpty());
}

void FeeGenerationSheet::openSchoolProfile() {
    // Copied before the dismiss, so the push does not read the sheet's member after the overlay is
    // gone.
    const ScreenContext context = m_context;
    ModalOverlay::dismiss(this);
    context.push(AppPaths::adminSchoolProfile);
}

TextField* FeeGenerationSheet::reasonField() const {
    return m_fields->field(u"reason"_s);
}

TextField* FeeGenerationSheet::amountField() const {
    return m_fields->field(u"amount"_s);
}

TextField* FeeGenerationSheet::dueField() const {
    return m_fields->field(u"due"_s);
}

TextField* FeeGenerationSheet::ibanField() const {
    return m_fields->field(u"iban"_s);
}

QCoro::Task<> FeeGenerationSheet::generate() {
    // Three checks in turn, each with its own snackbar: no child, an amount that does not read as
    // a number, no IBAN.
    if (m_selected.isEmpty()) {
        Snackbar::show(this, u"Seleziona almeno un bambino."_s);
        co_return;
    }
    const GenerationTyped typed = m_fields->value();
    const std::optional<double> amount = typed.amount;
    if (!amount) {
        Snackbar::show(this, u"Importo non valido."_s, SnackbarKind::Error);
        co_return;
    }
    const QString iban = typed.iban.trimmed();
    if (iban.isEmpty()) {
        Snackbar::show(this, noIbanText, SnackbarKind::Error);
        co_return;
    }

    // Tells after each await whether the sheet still exists.
    QPointer<FeeGenerationSheet> self(this);
    state::ProviderContainer& container = m_context.container();
    // Taken before the first await: what the sheet shows now is what is issued.
    const QStringList selected = m_selected;
    const QString description = typed.reason.trimmed();
    const QDateTime due = m_dueDate;
    // The first press's time is kept for later presses of the same sheet and passed to newId
    // together with each child's id.
    if (!m_firstPress) m_firstPress = Clock::now().toMSecsSinceEpoch();
    const qint64 stamp = *m_firstPress;
    int made = 0;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        // Without a signed-in school the press ends with no message.
        if (!school) co_return;
        QList<SchoolFee> fees;
        for (const QString& childId : selected) {
            SchoolFee fee;
            fee.id = SchoolFee::newId(stamp, childId);
            fee.childId = childId;
            fee.description = description;
            fee.amount = *amount;
            fee.dueDate = due;
            fee.iban = iban;
            fees.append(fee);
        }
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        // A child who has this fee for this month already is skipped, not a failure of the others.
        made = co_await data.insertSchoolFeesOnce(school->schoolId, fees);
    } catch (const std::exception& error) {
        // A failure in reading the school or in the insert is shown only while the sheet exists,
        // and the choice and the form stay as they were.
        if (self) ErrorHandler::showError(this, error);
        co_return;
    }
    // Marks the fees provider stale after the insert has returned.
    container.invalidate(supabaseSchoolFeesProvider);
    if (!self) co_return;
    const QPointer<QWidget> window = this->window();
    // Shown on the window, since the sheet closes just after; 3 selected with 2 made gives a
    // success saying 1 already existed, and 0 made gives an info.
    Snackbar::show(window, issuedText(made, int(selected.size()) - made),
                   made > 0 ? SnackbarKind::Success : SnackbarKind::Info);
    // The sheet closes with the number of fees made.
    ModalOverlay::closeWith(this, made);
}
