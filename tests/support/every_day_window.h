#pragma once

// A read window that takes in every row a test seeds, whatever its date.

#include "services/rules/date_window.h"

namespace testsupport {

inline const DateWindow kEveryDay = DateWindow::from(QDate(2000, 1, 1));

} // namespace testsupport
