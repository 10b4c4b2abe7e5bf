/*
 * Builds a form's widgets from a list of FieldSpec and gives them one value interface keyed by
 * each spec's key. The constructor makes a shared Row per spec, and make picks the widgets by kind
 * and date look. It fills block, which the page places, and control, which holds the value.
 * valueAt and setValueAt convert between QVariant and each control, onChange ties a callback to
 * the matching change, setChoices refills a list keeping its selection, and validate shows the
 * error lines. Date fields without a button keep their date in the Row and announce changes
 * through the Row's callback list.
 */
#include "widgets/form_fields.h"

#include "services/rules/fee_issuing.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "utils/clock.h"
#include "utils/euro_format.h"
#include "utils/run_detached.h"
#include "widgets/birth_date_button.h"
#include "widgets/box_layouts.h"
#include "widgets/chip_group.h"
#include "widgets/date_pickers.h"
#include "widgets/icon_combo_box.h"
#include "widgets/multi_line_field.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"
#include "widgets/universal_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Held by shared_ptr, because the click lambdas and pickDay coroutines copy the pointer and keep
// the row alive while a pick is pending.
struct FormTable::Row {
    FieldSpec spec;
    QWidget* block = nullptr;   // placed by the page
    QWidget* control = nullptr; // edited
    TextField* text = nullptr;
    QLabel* date = nullptr; // the row look's date
    QLabel* error = nullptr;
    QDate day; // the field and row looks' date
    // Changes of a date, which no widget signals.
    QList<std::pair<QPointer<QObject>, std::function<void()>>> dayChanged;
};

namespace {

using RowPtr = std::shared_ptr<FormTable::Row>;

// Every shown date uses day, month and four-digit year separated by slashes.
const QString dayFormat = u"dd/MM/yyyy"_s;

// Only the first character is upper-cased. With key "start", the change button is named
// changeStartButton.
QString capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

// Heading captions use bold large body text, and the others demi-bold body text. The buddy ties
// the label to its control.
QLabel* caption(const QString& text, FieldLook::Caption style, QWidget* buddy, QWidget* parent) {
    const QFont font = style == FieldLook::Caption::heading
                           ? AppTheme::font(TextStyle::bodyLarge, QFont::Bold)
                           : AppTheme::font(TextStyle::body, QFont::DemiBold);
    auto* label = themedLabel(text, font, AppTheme::textDark, parent);
    label->setBuddy(buddy);
    return label;
}

// The text is the spec's missing message. It starts hidden, and only validate shows it.
QLabel* errorLine(const FormTable::Row& row, QWidget* parent) {
    auto* label =
        themedLabel(row.spec.look.missing, AppTheme::font(TextStyle::footnote), AppTheme::errorRed, parent);
    label->setObjectName(row.spec.key + u"ErrorLabel"_s);
    label->hide();
    return label;
}

// This is the one path for date changes in the field and row looks. It stores the day and writes
// it to whichever label exists; an invalid day blanks the text. A valid day hides the error, then
// each callback whose context object still exists runs.
void showDay(FormTable::Row& row, const QDate& day) {
    row.day = day;
    const QString text = day.isValid() ? day.toString(dayFormat) : QString();
    if (row.text) row.text->setText(text);
    if (row.date) row.date->setText(text);
    if (row.error && day.isValid()) row.error->hide();
    for (const auto& [context, changed] : std::as_const(row.dayChanged))
        if (context) changed();
}

QCoro::Task<> pickDay(RowPtr row) {
    // The control is guarded before the await, because it can be destroyed while the picker is
    // open.
    QPointer<QWidget> over = row->control;
    const auto [first, last] =
        row->spec.look.dateRange ? row->spec.look.dateRange() : std::pair<QDate, QDate>();
    // The picker starts at the row's current day, or at today when none is set.
    auto picking = DatePicker::pick(over, row->day.isValid() ? row->day : Clock::today(), first, last);
    const std::optional<QDate> picked = co_await std::move(picking);
    // A destroyed control or a cancelled pick leaves the row unchanged.
    if (!over || !picked) co_return;
    showDay(*row, *picked);
}

void makeTextField(const RowPtr& row, QWidget* parent) {
    const FieldSpec& spec = row->spec;
    auto* field = new TextField(spec.label, spec.key + u"LineEdit"_s, parent);
    if (spec.icon) field->setPrefixIcon(spec.icon);
    if (!spec.look.hint.isEmpty()) field->setHint(spec.look.hint);
    // An explicit validator wins; otherwise a required field gets the filled-in check. A field
    // with neither is skipped by validate.
    if (spec.validator)
        field->setValidator(spec.validator);
    else if (spec.required)
        field->setValidator(TextField::filled(u"Campo obbligatorio"_s));
    if (spec.look.kind == FieldKind::money)
        field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A text field is its own block, control and text.
    row->block = row->control = row->text = field;
}

void makeDateField(const RowPtr& row, QWidget* parent) {
    makeTextField(row, parent);
    // A date can only come from the picker, so the field is read-only and its click starts pickDay
    // with the shared row.
    row->text->setReadOnly(true);
    QObject::connect(row->text, &TextField::clicked, row->text,
                     [row, field = row->text] { runDetached(field, pickDay(row)); });
}

void makeDateButton(const RowPtr& row, QWidget* parent) {
    const FieldSpec& spec = row->spec;
    row->block = new QWidget(parent);
    QVBoxLayout* column = columnLayout(row->block, 6);
    auto* button = new BirthDateButton(spec.label, spec.key + u"Button"_s, row->block);
    if (spec.icon) button->setIcon(UniversalIcon::toIcon(spec.icon, AppTheme::color(AppTheme::primary), 22));
    row->error = errorLine(*row, row->block);
    // Picking a date hides the error line; the date itself stays in the button, not in Row::day.
    QObject::connect(button, &BirthDateButton::datePicked, row->error, &QWidget::hide);
    column->addWidget(button);
    column->addWidget(row->error);
    row->control = button;
}

// The row look shows a grey label, a bold date label taking the spare width, and a text-style
// change button that serves as the control.
void makeDateRow(const RowPtr& row, QWidget* parent) {
    const FieldSpec& spec = row->spec;
    row->block = new QWidget(parent);
    auto* line = new QHBoxLayout(row->block);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(themedLabel(spec.label, AppTheme::font(TextStyle::body), AppTheme::textGrey, row->block));
    row->date = themedLabel(QString(), AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark,
                            row->block);
    row->date->setObjectName(spec.key + u"Label"_s);
    line->addWidget(row->date, 1);
    auto* change = new QPushButton(u"CAMBIA"_s, row->block);
    change->setObjectName(u"change"_s + capitalised(spec.key) + u"Button"_s);
    change->setAccessibleName(u"Cambia "_s + spec.label.toLower());
    Style::button(change, ButtonVariant::text);
    line->addWidget(change);
    QObject::connect(change, &QPushButton::clicked, change,
                     [row, change] { runDetached(change, pickDay(row)); });
    row->control = change;
}

// Each item carries choice.value as its data, which valueAt returns and setValueAt looks up. With
// an icon, it is drawn in the choice's colour at 20 px.
void fillCombo(QComboBox* box, const QList<FieldChoice>& choices) {
    for (const FieldChoice& choice : choices) {
        if (choice.icon)
            box->addItem(UniversalIcon::toIcon(choice.icon, choice.colour, 20), choice.text, choice.value);
        else
            box->addItem(choice.text, choice.value);
    }
}

void makeChoice(const RowPtr& row, QWidget* parent) {
    const FieldSpec& spec = row->spec;
    row->block = new QWidget(parent);
    QVBoxLayout* column = columnLayout(row->block, 6);
    QComboBox* box = spec.icon ? new IconComboBox(spec.icon, row->block) : new QComboBox(row->block);
    box->setObjectName(spec.key + u"ComboBox"_s);
    box->setAccessibleName(spec.label);
    box->setFont(AppTheme::bodyLarge());
    box->setMinimumHeight(44);
    if (!spec.look.hint.isEmpty()) box->setPlaceholderText(spec.look.hint);
    fillCombo(box, spec.look.choices);
    // Nothing is selected at first, so the placeholder shows and a required choice counts as
    // missing until the user picks.
    box->setCurrentIndex(-1);
    if (spec.look.caption != FieldLook::Caption::none)
        column->addWidget(caption(spec.label, spec.look.caption, box, row->block));
    column->addWidget(box);
    row->error = errorLine(*row, row->block);
    // Any real selection hides the error; index -1 (cleared) leaves it as it is.
    QObject::connect(box, &QComboBox::currentIndexChanged, row->error, [error = row->error](int index) {
        if (index >= 0) error->hide();
    });
    column->addWidget(row->error);
    row->control = box;
}

void fillChips(ChipGroup* chips, const QList<FieldChoice>& choices) {
    for (const FieldChoice& choice : choices)
        chips->addChip(choice.text, choice.value, choice.icon ? IconData::material(choice.icon) : IconData(),
                       choice.colour);
}

void makeChips(const RowPtr& row, QWidget* parent) {
    auto* chips = new ChipGroup(ChipGroup::Mode::Choice, parent);
    chips->setObjectName(row->spec.key + u"Chips"_s);
    chips->setAccessibleName(row->spec.label);
    // Only an optional field lets the user deselect every chip. Chips get no error line, so
    // validate never marks them.
    chips->setAllowEmpty(!row->spec.required);
    fillChips(chips, row->spec.look.choices);
    row->block = row->control = chips;
}

void makeToggle(const RowPtr& row, QWidget* parent) {
    const FieldSpec& spec = row->spec;
    row->block = new QWidget(parent);
    auto* line = new QHBoxLayout(row->block);
    line->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedLabel(spec.label, AppTheme::font(TextStyle::body, QFont::DemiBold),
                                  AppTheme::textDark, row->block));
    if (!spec.look.note.isEmpty())
        texts->addWidget(wrappedLabel(spec.look.note, AppTheme::font(TextStyle::footnote), AppTheme::textGrey,
                                      row->block));
    line->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(row->block);
    toggle->setObjectName(spec.key + u"Switch"_s);
    toggle->setAccessibleName(spec.label);
    // The accent is applied only when the spec gives a valid colour.
    if (spec.look.accent.isValid()) toggle->setAccentColour(spec.look.accent);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    row->control = toggle;
}

void makeMultiLine(const RowPtr& row, QWidget* parent) {
    const FieldSpec& spec = row->spec;
    row->block = new QWidget(parent);
    QVBoxLayout* column = columnLayout(row->block, 6);
    // multiLineField adds its widgets to column. The control it returns is treated as a
    // QPlainTextEdit by valueAt, setValueAt and onChange.
    row->control = multiLineField(
        spec.label, spec.key + u"TextEdit"_s,
        {.lines = spec.look.lines, .placeholder = spec.look.hint, .icon = spec.icon}, column, row->block);
}

void make(const RowPtr& row, QWidget* parent) {
    // Text and money share the text field, and dates split by their look.
    switch (row->spec.look.kind) {
    case FieldKind::text:
    case FieldKind::money:
        return makeTextField(row, parent);
    case FieldKind::date:
        switch (row->spec.look.dateLook) {
        case FieldLook::DateLook::field:
            return makeDateField(row, parent);
        case FieldLook::DateLook::button:
            return makeDateButton(row, parent);
        case FieldLook::DateLook::row:
            return makeDateRow(row, parent);
        }
        // A date look outside these three cases builds nothing, leaving block and control null.
        return;
    case FieldKind::choice:
        return makeChoice(row, parent);
    case FieldKind::chips:
        return makeChips(row, parent);
    case FieldKind::toggle:
        return makeToggle(row, parent);
    case FieldKind::multiLine:
        return makeMultiLine(row, parent);
    }
}

// Only the button look keeps its date in the widget; every other date look keeps it in Row::day.
bool hasDateButton(const FormTable::Row& row) {
    return row.spec.look.kind == FieldKind::date && row.spec.look.dateLook == FieldLook::DateLook::button;
}

} // namespace

// Widgets are parented to parent, and rows keep the spec order. Text fields are also collected
// separately.
FormTable::FormTable(const QList<FieldSpec>& rows, QWidget* parent) {
    for (const FieldSpec& spec : rows) {
        auto row = std::make_shared<Row>();
        row->spec = spec;
        make(row, parent);
        if (row->text) m_textFields.append(row->text);
        m_rows.append(row);
    }
}

FormTable::~FormTable() = default;

// A linear search: with duplicate keys the first row wins, and an unknown key gives -1.
qsizetype FormTable::indexOf(const QString& key) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i)->spec.key == key) return i;
    return -1;
}

QWidget* FormTable::widget(const QString& key) const {
    const qsizetype i = indexOf(key);
    // block is what the page places, which for composite rows contains caption, control and error
    // line.
    return i < 0 ? nullptr : m_rows.at(i)->block;
}

QWidget* FormTable::control(const QString& key) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : m_rows.at(i)->control;
}

TextField* FormTable::field(const QString& key) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : m_rows.at(i)->text;
}

// Missing values come back as an invalid QVariant: unparsable or empty money, an unset date, no
// combo selection (currentData of index -1). validate relies on this. Text always comes back as a
// QString, even when empty.
QVariant FormTable::valueAt(qsizetype index) const {
    const auto& row = m_rows.at(index);
    switch (row->spec.look.kind) {
    case FieldKind::text:
        return row->text->text();
    case FieldKind::money: {
        const std::optional<double> amount = feeIssuing::parseAmount(row->text->text());
        return amount ? QVariant(*amount) : QVariant();
    }
    case FieldKind::date:
        if (hasDateButton(*row)) {
            const std::optional<QDate> day = static_cast<BirthDateButton*>(row->control)->date();
            return day ? QVariant(*day) : QVariant();
        }
        return row->day.isValid() ? QVariant(row->day) : QVariant();
    case FieldKind::choice:
        return static_cast<QComboBox*>(row->control)->currentData();
    case FieldKind::chips:
        return static_cast<ChipGroup*>(row->control)->selectedValue();
    case FieldKind::toggle:
        return static_cast<ToggleSwitch*>(row->control)->isChecked();
    case FieldKind::multiLine:
        return static_cast<QPlainTextEdit*>(row->control)->toPlainText();
    }
    return {};
}

void FormTable::setValueAt(qsizetype index, const QVariant& value) {
    const auto& row = m_rows.at(index);
    switch (row->spec.look.kind) {
    case FieldKind::text:
        row->text->setText(value.toString());
        row->text->lineEdit()->setCursorPosition(0); // a long value shows its beginning
        return;
    case FieldKind::money:
        // Nothing for no amount, as for an amount that is none (not above zero).
        row->text->setText(value.isValid() && value.toDouble() > 0 ? EuroFormat::plain(value.toDouble())
                                                                   : QString());
        return;
    case FieldKind::date:
        // For the button look an invalid value clears the date. Other looks get value.toDate(),
        // which is invalid for an invalid value and so blanks the shown text.
        if (hasDateButton(*row))
            static_cast<BirthDateButton*>(row->control)
                ->setDate(value.isValid() ? std::optional<QDate>(value.toDate()) : std::nullopt);
        else
            showDay(*row, value.toDate());
        return;
    case FieldKind::choice: {
        auto* box = static_cast<QComboBox*>(row->control);
        // findData gives -1 when no item carries the value, so an unknown value clears the
        // selection just like an invalid one.
        box->setCurrentIndex(value.isValid() ? box->findData(value) : -1);
        return;
    }
    case FieldKind::chips:
        static_cast<ChipGroup*>(row->control)->setSelectedValue(value);
        return;
    case FieldKind::toggle:
        static_cast<ToggleSwitch*>(row->control)->setChecked(value.toBool());
        return;
    case FieldKind::multiLine:
        static_cast<QPlainTextEdit*>(row->control)->setPlainText(value.toString());
        return;
    }
}

// context bounds each connection, which Qt drops when context is destroyed; dayChanged callbacks
// are skipped once their context is gone. An unknown key registers nothing.
void FormTable::onChange(const QString& key, QObject* context, std::function<void()> changed) const {
    const qsizetype i = indexOf(key);
    if (i < 0) return;
    const auto& row = m_rows.at(i);
    auto run = [changed] { changed(); };
    switch (row->spec.look.kind) {
    case FieldKind::text:
    case FieldKind::money:
        QObject::connect(row->text, &TextField::textChanged, context, run);
        return;
    case FieldKind::date:
        if (hasDateButton(*row))
            QObject::connect(static_cast<BirthDateButton*>(row->control), &BirthDateButton::datePicked,
                             context, run);
        else
            row->dayChanged.append({context, std::move(changed)});
        return;
    case FieldKind::choice:
        QObject::connect(static_cast<QComboBox*>(row->control), &QComboBox::currentIndexChanged, context,
                         run);
        return;
    case FieldKind::chips:
        QObject::connect(static_cast<ChipGroup*>(row->control), &ChipGroup::selectionChanged, context, run);
        return;
    case FieldKind::toggle:
        QObject::connect(static_cast<ToggleSwitch*>(row->control), &ToggleSwitch::toggled, context, run);
        return;
    case FieldKind::multiLine:
        QObject::connect(static_cast<QPlainTextEdit*>(row->control), &QPlainTextEdit::textChanged, context,
                         run);
        return;
    }
}

void FormTable::setChoices(const QString& key, const QList<FieldChoice>& choices) {
    const qsizetype i = indexOf(key);
    if (i < 0) return;
    const auto& row = m_rows.at(i);
    // The current value is read before clearing and set back afterwards. If the new choices lack
    // it, the combo ends with nothing selected. Clearing and restoring the combo changes its
    // index, which can run the onChange callbacks.
    const QVariant chosen = valueAt(i);
    if (row->spec.look.kind == FieldKind::choice) {
        auto* box = static_cast<QComboBox*>(row->control);
        box->clear();
        fillCombo(box, choices);
    } else if (row->spec.look.kind == FieldKind::chips) {
        auto* chips = static_cast<ChipGroup*>(row->control);
        chips->clear();
        fillChips(chips, choices);
    }
    setValueAt(i, chosen);
}

// Text fields with a requirement or validator are checked together. Required choice and
// date-button rows show their error line when valueAt is invalid. Chips, toggles, multi-line
// fields and the date row look are not checked.
bool FormTable::validate() const {
    QList<TextField*> checked;
    bool valid = true;
    for (const auto& row : m_rows) {
        if (row->text && (row->spec.required || row->spec.validator)) checked.append(row->text);
        if (!row->error || !row->spec.required) continue;
        const bool missing = !valueAt(m_rows.indexOf(row)).isValid();
        row->error->setVisible(missing);
        // setVisible runs for every required row before valid is combined, so all missing rows
        // show their errors at once, not only the first.
        valid = valid && !missing;
    }
    // validateAll runs even when a row is already missing, so every text field also shows its
    // state.
    return TextField::validateAll(checked) && valid;
}

// Only text and multi-line rows with non-blank text are included, one "Label: text" line each.
// "Nome *" holding " abc " gives "Nome: abc".
QString FormTable::typedLines() const {
    QStringList lines;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const FieldSpec& spec = m_rows.at(i)->spec;
        if (spec.look.kind != FieldKind::text && spec.look.kind != FieldKind::multiLine) continue;
        const QString text = valueAt(i).toString().trimmed();
        // "Nome *": the mark of a required field says nothing once copied.
        QString label = spec.label;
        if (label.endsWith(u" *"_s)) label.chop(2);
        if (!text.isEmpty()) lines.append(label + u": "_s + text);
    }
    return lines.join(u'\n');
}

// Each row's control, not its block, in spec order: a date row gives its change button.
QList<QWidget*> FormTable::widgets() const {
    QList<QWidget*> all;
    for (const auto& row : m_rows)
        all.append(row->control);
    return all;
}
