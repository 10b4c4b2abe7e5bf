#pragma once

// Implemented by a page that works on one class and wants later versions of it (a new colour or name):
// the class page host hands it the fresh record after every reload of the class list.

#include "models/school_class.h"

class SchoolClassView {
public:
    virtual ~SchoolClassView() = default;
    virtual void setSchoolClass(const SchoolClass& schoolClass) = 0;
};
