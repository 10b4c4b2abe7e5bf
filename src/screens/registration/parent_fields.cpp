/*
 * Maps a ParentFields bundle of widgets to and from one ParentAccount, field by field. The e-mail
 * is read and written through the EmailCheckField's inner TextField.
 */
#include "screens/registration/parent_fields.h"

#include "screens/registration/email_check_field.h"
#include "screens/registration/registration_fields.h"
#include "widgets/text_field.h"

namespace registration {

ParentAccount ParentFields::value() const {
    // Reads the raw e-mail text, not the trimmed, lower-cased email(). A form without a
    // fiscal-code field gives an empty fiscal code, and no chosen gender gives an empty gender.
    return ParentAccount{.documentId = documentId->text(),
                         .email = email->text(),
                         .firstName = firstName->text(),
                         .lastName = lastName->text(),
                         .password = password->text(),
                         .phone = phone->text(),
                         .fiscalCode = fiscalCode ? fiscalCode->text() : QString(),
                         .address = address->text(),
                         .gender = gender->value().value_or(QString()),
                         .relation = relation->value()};
}

void ParentFields::setValue(const ParentAccount& parent) const {
    documentId->setText(parent.documentId);
    email->field()->setText(parent.email);
    firstName->setText(parent.firstName);
    lastName->setText(parent.lastName);
    password->setText(parent.password);
    phone->setText(parent.phone);
    if (fiscalCode) fiscalCode->setText(parent.fiscalCode);
    address->setText(parent.address);
    // An empty gender clears the chip selection, and a relation not among the combo's items leaves
    // the current one selected.
    gender->setValue(parent.gender);
    relation->setValue(parent.relation);
}

} // namespace registration
