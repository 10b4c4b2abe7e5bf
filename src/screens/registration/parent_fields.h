#pragma once

// The fields of one parent's own account, as the first parent's step and the second parent's form both
// lay them out (each with its own labels, names and order): read and filled as one ParentAccount.

#include "services/data/family_registration.h"

class EmailCheckField;
class GenderChoice;
class RelationChoice;
class TextField;

namespace registration {

struct ParentFields {
    RelationChoice* relation = nullptr;
    TextField* firstName = nullptr;
    TextField* lastName = nullptr;
    EmailCheckField* email = nullptr;
    TextField* password = nullptr;
    TextField* phone = nullptr;
    TextField* address = nullptr;
    TextField* documentId = nullptr;
    TextField* fiscalCode = nullptr; // only where the form asks for it
    GenderChoice* gender = nullptr;

    // The parent as typed, without billing details; `gender` is empty while none is chosen.
    ParentAccount value() const;
    void setValue(const ParentAccount& parent) const;
};

} // namespace registration
