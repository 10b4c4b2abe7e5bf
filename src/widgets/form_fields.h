#pragma once

// A form as one table over a typed record: each row a key, a label, a leading icon, whether it is
// required, the record's member it edits and, past text, the kind of input. The table makes the kit's
// widget for each row, fills them from a record and reads them back into one; the page places them.
//
//   static const QList<FormField<SchoolSetup>> table{
//       {u"name"_s, u"Nome Scuola"_s, MaterialIcons::account_balance, true, &SchoolSetup::name}, …,
//       {.key = u"day"_s, .label = u"Giorno"_s, .member = &SchoolSetup::day,
//        .look = {.kind = FieldKind::choice, .choices = days}}};
//   m_fields = std::make_unique<FormFields<SchoolSetup>>(table, page);
//   column->addWidget(m_fields->widget(u"name"_s));
//   if (!m_fields->validate()) return;          // the first invalid text field is scrolled to and focused
//   const SchoolSetup setup = m_fields->value(m_loaded);
//
// Kinds, the member's type and what is made (its object name from the key):
//   text      QString               TextField, line edit key + "LineEdit"; texts as typed (not trimmed)
//   money     double / optional     TextField for numbers; an amount above zero in cents, else none (0),
//                                   shown as "270.00" (none or zero shown empty)
//   date      QDate / optional      per `dateLook`: a read-only TextField opening the date picker
//                                   (key + "LineEdit"), BirthDateButton (key + "Button"), or the row
//                                   "label  dd/MM/yyyy  CAMBIA" (key + "Label", "change" + Key + "Button")
//   choice    any QVariant type     a drop-down (key + "ComboBox"; IconComboBox with an icon), none at first
//   chips     QString / optional    choice chips (key + "Chips"); choices may come later (setChoices)
//   toggle    bool                  label, note and ToggleSwitch (key + "Switch")
//   multiLine QString               multiLineField (key + "TextEdit")
// A required text fails with "Campo obbligatorio" only when empty (blanks count as filled), unless the
// row names its own validator; a required choice or date without a value shows `missing` under it
// (key + "ErrorLabel"), hidden again once one is chosen.

#include "widgets/text_field.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

enum class FieldKind { text, money, date, choice, chips, toggle, multiLine };

struct FieldChoice {
    QString text;
    QVariant value;
    char32_t icon = 0; // a material icon in `colour` (drop-downs)
    QString glyph;     // a stored glyph, an emoji or an icon (chips)
    QColor colour;
};

struct FieldLook {
    enum class Caption { above, heading, none };
    enum class DateLook { field, button, row };

    FieldKind kind = FieldKind::text;
    QString hint;    // text and money: inside the field; choice: shown while none is chosen
    QString note;    // toggle: the line under its label
    QString missing; // choice and date: the error of a required row without a value
    QList<FieldChoice> choices;
    Caption caption = Caption::above; // choice: the label above it, as a section heading, or only spoken
    DateLook dateLook = DateLook::field;
    std::function<std::pair<QDate, QDate>()> dateRange; // date: the picker's first and last day
    QColor accent;                                      // toggle: the switch's colour when on
    int lines = 3;                                      // multiLine
};

// A record's member as a QVariant; an empty optional is an invalid QVariant.
template <typename Record> struct FieldMember {
    FieldMember() = default;
    template <typename T>
    FieldMember(T Record::*member)
        : read([member](const Record& record) { return toVariant(record.*member); })
        , write([member](Record& record, const QVariant& value) { record.*member = fromVariant<T>(value); }) {
    }

    std::function<QVariant(const Record&)> read;
    std::function<void(Record&, const QVariant&)> write;

private:
    template <typename T> static QVariant toVariant(const T& value) { return QVariant::fromValue(value); }
    template <typename T> static QVariant toVariant(const std::optional<T>& value) {
        return value ? QVariant::fromValue(*value) : QVariant();
    }
    template <typename T> struct Optional : std::false_type {};
    template <typename T> struct Optional<std::optional<T>> : std::true_type {};
    template <typename T> static T fromVariant(const QVariant& value) {
        if constexpr (Optional<T>::value)
            return value.isValid() ? T(value.value<typename T::value_type>()) : T();
        else
            return value.value<T>();
    }
};

// A row without its member: what the widgets are made from.
struct FieldSpec {
    QString key;
    QString label;
    char32_t icon = 0;
    bool required = false;
    TextField::Validator validator;
    FieldLook look;
};

template <typename Record> struct FormField {
    QString key;
    QString label;
    char32_t icon = 0; // none when 0
    bool required = false;
    FieldMember<Record> member;
    TextField::Validator validator = {}; // replaces the required check when set (text and money)
    FieldLook look;
};

// The widgets of a table, whatever its record.
class FormTable {
public:
    FormTable(const QList<FieldSpec>& rows, QWidget* parent);
    ~FormTable();
    FormTable(const FormTable&) = delete;
    FormTable& operator=(const FormTable&) = delete;

    // What the page places (with its caption and error line).
    QWidget* widget(const QString& key) const;
    // What is edited: the TextField, QComboBox, ChipGroup, ToggleSwitch, QPlainTextEdit, BirthDateButton
    // or the "CAMBIA" button.
    QWidget* control(const QString& key) const;
    template <typename W> W* control(const QString& key) const { return qobject_cast<W*>(control(key)); }
    // The TextField of a text, money or date field; null for other kinds.
    TextField* field(const QString& key) const;
    // The TextFields, in the table's order.
    const QList<TextField*>& fields() const { return m_textFields; }

    // Runs `changed` on every change of the row's value, typed or set (while `context` lives).
    void onChange(const QString& key, QObject* context, std::function<void()> changed) const;
    // The choices of a choice or chips row; the value chosen stays while it is still offered.
    void setChoices(const QString& key, const QList<FieldChoice>& choices);

    // Every checked row shows its error; the first invalid text field is scrolled to and focused.
    bool validate() const;
    // As QWidget pointers, for FormSave::guard.
    QList<QWidget*> widgets() const;
    // The typed rows (text and multi-line) as lines "Label: text", blank ones left out: what a form
    // keeps on the clipboard when it cannot save.
    QString typedLines() const;

    // One row's spec and widgets (form_fields.cpp).
    struct Row;

protected:
    QVariant valueAt(qsizetype row) const;
    void setValueAt(qsizetype row, const QVariant& value);

private:
    qsizetype indexOf(const QString& key) const;
    QList<std::shared_ptr<Row>> m_rows;
    QList<TextField*> m_textFields;
};

template <typename Record> class FormFields : public FormTable {
public:
    FormFields(const QList<FormField<Record>>& table, QWidget* parent)
        : FormTable(specs(table), parent) {
        for (const FormField<Record>& row : table)
            m_members.append(row.member);
    }

    void setValue(const Record& record) {
        for (qsizetype i = 0; i < m_members.size(); ++i)
            setValueAt(i, m_members.at(i).read(record));
    }
    // `base` with the values as entered in place of its members.
    Record value(Record base = {}) const {
        for (qsizetype i = 0; i < m_members.size(); ++i)
            m_members.at(i).write(base, valueAt(i));
        return base;
    }

private:
    static QList<FieldSpec> specs(const QList<FormField<Record>>& table) {
        QList<FieldSpec> rows;
        for (const FormField<Record>& row : table)
            rows.append({row.key, row.label, row.icon, row.required, row.validator, row.look});
        return rows;
    }

    QList<FieldMember<Record>> m_members;
};
