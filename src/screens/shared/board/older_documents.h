#pragma once

// The archives' earlier school years, a year at a time before the current one: the documents uploaded
// in it. The archive's own list holds the current school year and every document still expecting
// copies back, whatever its age.

#include "models/school_document.h"
#include "widgets/older_items.h"

class QWidget;

namespace state {
class ProviderContainer;
}

namespace board {

// Owned by `page`; read only when the page's button asks.
OlderItems<SchoolDocument>* olderDocuments(state::ProviderContainer& container, QWidget* page);

} // namespace board
