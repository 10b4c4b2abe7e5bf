#pragma once

// The parents' fee views' earlier school years, a year at a time before the current one: the fees due in
// it, with their invoices. The live fee list holds every fee not confirmed yet and those due in the
// current school year; the server gives a parent only their own children's fees.

#include "models/school_fee.h"
#include "widgets/older_items.h"

class QWidget;

namespace state {
class ProviderContainer;
}

// Owned by `page`; read only when the page's button asks.
OlderItems<SchoolFee>* olderFees(state::ProviderContainer& container, QWidget* page);
