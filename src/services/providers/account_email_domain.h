#pragma once

// The mail domain of the accounts the signed-in administrator creates: the installation's setting when
// there is one, else the administrator's own domain (direzione@girasole.it makes maria@girasole.it).
//
//   email->setSuffix(u"@"_s + accountEmailDomain(context.container()));

#include "state/provider_container.h"

#include <QString>

QString accountEmailDomain(state::ProviderContainer& container);
