#pragma once

// The ".env" values loaded at process start ("SUPABASE_URL", "SUPABASE_ANON_KEY", the web addresses of
// config/installation_settings.h). The application root publishes them; pages read them from here.

#include "state/provider.h"

#include <QHash>
#include <QString>

inline const state::StateProvider<QHash<QString, QString>> appEnvironmentProvider{"appEnvironment",
                                                                                  QHash<QString, QString>()};
