#pragma once

// The school server's refusals for want of space, in Italian: its disk nearly full (uploads and large
// writes), the school's quota of stored files, a file over its bucket's size. ErrorHandler words them.

#include <QString>

namespace spaceErrors {

// The sentence for a storage refusal's code, empty when the code is not about space.
QString forStorage(const QString& code);
// The sentence for a data API code, empty when the code is not about space.
QString forData(const QString& code);

} // namespace spaceErrors
