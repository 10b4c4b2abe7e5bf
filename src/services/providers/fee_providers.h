#pragma once

// The billing lists of the signed-in user's school. None applies a role: every role gets the whole
// school's fees, templates and automations, and the parent's screens keep their own children's fees.

#include "models/fee_template.h"
#include "models/school_fee.h"
#include "state/provider.h"

#include <QList>

namespace services::detail {
void setUpSchoolFees(state::Ref& ref, state::StreamSink<QList<SchoolFee>> sink);
QCoro::Task<QList<FeeTemplate>> computeFeeTemplates(state::Ref& ref);
QCoro::Task<QList<FeeAutomation>> computeFeeAutomations(state::Ref& ref);
} // namespace services::detail

// The school's fees, live: every fee not confirmed yet, of any age, and those due from the start of the
// school year on (DateWindow::fromSchoolYear); the whole set again after every insert, update or delete. In
// demo mode, and while the profile has no value yet (it is not waited for), one empty list and no
// subscription. An unreadable row makes that delivery an error; the next one replaces it. Invalidating it
// closes the subscription and opens a new one, whose first delivery is the current set.
inline const state::StreamProvider<QList<SchoolFee>> supabaseSchoolFeesProvider{
    "supabaseSchoolFees", &services::detail::setUpSchoolFees};

// The school's fee templates. No demo branch: under the demo profile it reads the demo school's rows.
inline const state::FutureProvider<QList<FeeTemplate>> supabaseFeeTemplatesProvider{
    "supabaseFeeTemplates", &services::detail::computeFeeTemplates};

// The school's fee automations. No demo branch, as above.
inline const state::FutureProvider<QList<FeeAutomation>> supabaseFeeAutomationsProvider{
    "supabaseFeeAutomations", &services::detail::computeFeeAutomations};
