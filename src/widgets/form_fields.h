#pragma once

// A form's text fields as one table over a typed record: each row a label, a leading icon, whether it is
// required and the record's member it edits. The table makes the TextFields (the line edit named
// key + "LineEdit"), fills them from a record and reads them back into one; the page places them.
//
//   static const QList<FormField<SchoolSetup>> table{
//       {u"name"_s, u"Nome Scuola"_s, MaterialIcons::account_balance, true, &SchoolSetup::name}, …};
//   m_fields = std::make_unique<FormFields<SchoolSetup>>(table, page);
//   column->addWidget(m_fields->field(u"name"_s));
//   if (!m_fields->validate()) return;          // the first invalid field is scrolled to and focused
//   const SchoolSetup setup = m_fields->value(m_loaded);
//
// Texts go in and out exactly as typed (not trimmed); a required field fails with "Campo obbligatorio"
// only when empty (blanks count as filled), unless the row names its own validator.

#include "widgets/text_field.h"

#include <QList>
#include <QString>
#include <QWidget>

template <typename Record> struct FormField {
    QString key;
    QString label;
    char32_t icon = 0; // none when 0
    bool required = false;
    QString Record::*member = nullptr;
    TextField::Validator validator = {}; // replaces the required check when set
};

template <typename Record> class FormFields {
public:
    FormFields(QList<FormField<Record>> table, QWidget* parent)
        : m_table(std::move(table)) {
        for (const FormField<Record>& row : m_table) {
            auto* field = new TextField(row.label, row.key + QStringLiteral("LineEdit"), parent);
            if (row.icon) field->setPrefixIcon(row.icon);
            if (row.validator)
                field->setValidator(row.validator);
            else if (row.required)
                field->setValidator(TextField::filled(QStringLiteral("Campo obbligatorio")));
            m_fields.append(field);
        }
    }

    // In the table's order.
    const QList<TextField*>& fields() const { return m_fields; }
    TextField* field(const QString& key) const {
        for (qsizetype i = 0; i < m_table.size(); ++i)
            if (m_table.at(i).key == key) return m_fields.at(i);
        return nullptr;
    }

    void setValue(const Record& record) {
        for (qsizetype i = 0; i < m_table.size(); ++i) {
            m_fields.at(i)->setText(record.*(m_table.at(i).member));
            m_fields.at(i)->lineEdit()->setCursorPosition(0); // a long value shows its beginning
        }
    }
    // `base` with the texts as typed in place of its members.
    Record value(Record base = {}) const {
        for (qsizetype i = 0; i < m_table.size(); ++i)
            base.*(m_table.at(i).member) = m_fields.at(i)->text();
        return base;
    }

    // Every checked field shows its error; the first invalid one is scrolled to and focused.
    bool validate() const {
        QList<TextField*> checked;
        for (qsizetype i = 0; i < m_table.size(); ++i)
            if (m_table.at(i).required || m_table.at(i).validator) checked.append(m_fields.at(i));
        return TextField::validateAll(checked);
    }

    // As QWidget pointers, for FormSave::guard.
    QList<QWidget*> widgets() const { return {m_fields.begin(), m_fields.end()}; }

private:
    QList<FormField<Record>> m_table;
    QList<TextField*> m_fields;
};
