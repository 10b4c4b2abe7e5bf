// The typed kinds of a form table: a record goes in and comes out through every kind, required choices and
// dates show their own error, dates come from the picker, and choices given later keep what was chosen.

#include "test_registry.h"
#include "theme/material_icons.h"
#include "widgets/app_ui.h"
#include "widgets/birth_date_button.h"
#include "widgets/chip_group.h"
#include "widgets/form_fields.h"
#include "widgets/toggle_switch.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Outing {
    QString title;
    std::optional<double> price;
    QDate day;
    std::optional<QDate> born;
    QDate signedOn;
    int bus = 0;
    std::optional<QString> group;
    bool offsite = false;
    QString notes;
    bool operator==(const Outing&) const = default;
};

const QList<FieldChoice> buses{{u"Pullman 1"_s, 1}, {u"Pullman 2"_s, 2}};

QList<FormField<Outing>> outingTable() {
    const auto range = [] { return std::pair{QDate(2025, 3, 1), QDate(2025, 3, 31)}; };
    return {
        {u"title"_s, u"Meta"_s, 0, true, &Outing::title},
        {.key = u"price"_s,
         .label = u"Quota (€)"_s,
         .icon = MaterialIcons::euro,
         .member = &Outing::price,
         .look = {.kind = FieldKind::money}},
        {.key = u"day"_s,
         .label = u"Giorno"_s,
         .icon = MaterialIcons::calendar_today,
         .member = &Outing::day,
         .look = {.kind = FieldKind::date, .dateRange = range}},
        {.key = u"born"_s,
         .label = u"Data di Nascita *"_s,
         .required = true,
         .member = &Outing::born,
         .look = {.kind = FieldKind::date,
                  .missing = u"Obbligatorio"_s,
                  .dateLook = FieldLook::DateLook::button}},
        {.key = u"signedOn"_s,
         .label = u"Data di Firma"_s,
         .member = &Outing::signedOn,
         .look = {.kind = FieldKind::date, .dateLook = FieldLook::DateLook::row, .dateRange = range}},
        {.key = u"bus"_s,
         .label = u"Pullman"_s,
         .required = true,
         .member = &Outing::bus,
         .look = {.kind = FieldKind::choice,
                  .hint = u"Seleziona"_s,
                  .missing = u"Richiesto"_s,
                  .choices = buses}},
        {.key = u"group"_s,
         .label = u"Gruppo"_s,
         .member = &Outing::group,
         .look = {.kind = FieldKind::chips, .choices = {{u"Api"_s, u"a"_s}, {u"Orsi"_s, u"o"_s}}}},
        {.key = u"offsite"_s,
         .label = u"Fuori sede"_s,
         .member = &Outing::offsite,
         .look = {.kind = FieldKind::toggle, .note = u"Niente mensa"_s}},
        {.key = u"notes"_s,
         .label = u"Note"_s,
         .member = &Outing::notes,
         .look = {.kind = FieldKind::multiLine}},
    };
}

// Picks `day` in the date picker the click opened, which offers March 2025 only.
void pickInOpenPicker(QWidget* window, QDate day) {
    ModalOverlay* dialog = nullptr;
    QTRY_VERIFY((dialog = AppUI::topmostOverlay(window)));
    auto* calendar = dialog->findChild<QCalendarWidget*>(u"pickerCalendar"_s);
    QCOMPARE(calendar->minimumDate(), QDate(2025, 3, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2025, 3, 31));
    calendar->setSelectedDate(day);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
    QTRY_VERIFY(!AppUI::topmostOverlay(window));
}

} // namespace

class FormKindsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<FormFields<Outing>> m_form;

    template <typename W> W* named(const QString& name) { return m_window->findChild<W*>(name); }

private Q_SLOTS:
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 1400);
        m_form = std::make_unique<FormFields<Outing>>(outingTable(), m_window.get());
        auto* column = new QVBoxLayout(m_window.get());
        for (const QString& key : {u"title"_s, u"price"_s, u"day"_s, u"born"_s, u"signedOn"_s, u"bus"_s,
                                   u"group"_s, u"offsite"_s, u"notes"_s})
            column->addWidget(m_form->widget(key));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_form.reset();
        m_window.reset();
    }

    // What goes in is shown by the kit's widget of each kind and comes back unchanged; what is typed or
    // chosen there comes out typed.
    void recordGoesInAndOutThroughEveryKind() {
        const Outing stored{
            u"  Museo "_s, 12.5, QDate(2025, 3, 4),          QDate(2022, 6, 1), QDate(2025, 2, 1), 2,
            u"o"_s,        true, u"Pranzo al sacco\nZaino"_s};
        m_form->setValue(stored);
        QCOMPARE(named<QLineEdit>(u"priceLineEdit"_s)->text(), u"12.50"_s);
        QCOMPARE(named<QLineEdit>(u"dayLineEdit"_s)->text(), u"04/03/2025"_s);
        QCOMPARE(named<BirthDateButton>(u"bornButton"_s)->date(), std::optional<QDate>(QDate(2022, 6, 1)));
        QCOMPARE(named<QLabel>(u"signedOnLabel"_s)->text(), u"01/02/2025"_s);
        QCOMPARE(named<QComboBox>(u"busComboBox"_s)->currentText(), u"Pullman 2"_s);
        QCOMPARE(named<ChipGroup>(u"groupChips"_s)->selectedValue(), QVariant(u"o"_s));
        QVERIFY(named<ToggleSwitch>(u"offsiteSwitch"_s)->isChecked());
        QCOMPARE(named<QPlainTextEdit>(u"notesTextEdit"_s)->toPlainText(), stored.notes);
        QCOMPARE(m_form->value(), stored);

        m_form->field(u"price"_s)->setText(u"85,5"_s);
        m_form->control<QComboBox>(u"bus"_s)->setCurrentIndex(0);
        m_form->control<ChipGroup>(u"group"_s)->chips().constFirst()->click();
        m_form->control<ToggleSwitch>(u"offsite"_s)->click();
        Outing typed = stored;
        typed.price = 85.5;
        typed.bus = 1;
        typed.group = u"a"_s;
        typed.offsite = false;
        QCOMPARE(m_form->value(), typed);
        // Not an amount above zero: none, which a plain double reads as 0.
        for (const QString& text : {u"0"_s, u"dieci"_s, QString()}) {
            m_form->field(u"price"_s)->setText(text);
            QVERIFY(!m_form->value().price);
        }
        QCOMPARE(m_form->fields().size(), 3); // title, price and day are TextFields
        QCOMPARE(m_form->widgets().size(), 9);
    }

    // A required choice or date without a value shows its own text under it, hidden once one is chosen;
    // the text fields keep their own errors and the focus.
    void requiredChoiceAndDateShowTheirMissingText() {
        QVERIFY(!m_form->validate());
        QLabel* busError = named<QLabel>(u"busErrorLabel"_s);
        QLabel* bornError = named<QLabel>(u"bornErrorLabel"_s);
        QVERIFY(busError->isVisible());
        QCOMPARE(busError->text(), u"Richiesto"_s);
        QCOMPARE(bornError->text(), u"Obbligatorio"_s);
        QVERIFY(bornError->isVisible());
        QCOMPARE(m_form->field(u"title"_s)->errorText(), u"Campo obbligatorio"_s);
        QTRY_COMPARE(m_window->focusWidget(), m_form->field(u"title"_s)->lineEdit());

        m_form->control<QComboBox>(u"bus"_s)->setCurrentIndex(1);
        QVERIFY(!busError->isVisible());
        m_form->setValue({.title = u" "_s, .born = QDate(2022, 1, 1), .bus = 1});
        QVERIFY(m_form->validate());
        QVERIFY(!bornError->isVisible());
    }

    // The field and the row look open the picker within the row's range; a pick is a change.
    void datesComeFromThePicker() {
        int changes = 0;
        m_form->onChange(u"day"_s, m_window.get(), [&] { ++changes; });
        m_form->onChange(u"signedOn"_s, m_window.get(), [&] { ++changes; });
        m_form->setValue({.day = QDate(2025, 3, 4)});
        QCOMPARE(changes, 2); // the day shown, and the row's emptied

        Q_EMIT m_form->field(u"day"_s)->clicked();
        pickInOpenPicker(m_window.get(), QDate(2025, 3, 20));
        QTRY_COMPARE(m_form->value().day, QDate(2025, 3, 20));
        QCOMPARE(m_form->field(u"day"_s)->text(), u"20/03/2025"_s);

        auto* change = m_form->control<QPushButton>(u"signedOn"_s);
        QCOMPARE(change->objectName(), u"changeSignedOnButton"_s);
        QCOMPARE(change->accessibleName(), u"Cambia data di firma"_s);
        QTest::mouseClick(change, Qt::LeftButton);
        pickInOpenPicker(m_window.get(), QDate(2025, 3, 10));
        QTRY_COMPARE(m_form->value().signedOn, QDate(2025, 3, 10));
        QCOMPARE(named<QLabel>(u"signedOnLabel"_s)->text(), u"10/03/2025"_s);
        QCOMPARE(changes, 4);
    }

    // Choices given later (a list that arrives) keep the value chosen while it is still offered.
    void laterChoicesKeepWhatIsStillOffered() {
        m_form->setValue({.bus = 2, .group = u"o"_s});
        m_form->setChoices(u"bus"_s, {{u"Pullman 2"_s, 2}, {u"Pullman 3"_s, 3}});
        m_form->setChoices(u"group"_s, {{u"Api"_s, u"a"_s}});
        QCOMPARE(m_form->control<QComboBox>(u"bus"_s)->currentText(), u"Pullman 2"_s);
        QCOMPARE(m_form->value().bus, 2);
        QVERIFY(!m_form->value().group);
        QCOMPARE(m_form->control<ChipGroup>(u"group"_s)->chips().size(), 1);
    }
};

PIMBROOK_TEST_CLASS(FormKindsTest)
#include "test_form_kinds.moc"
