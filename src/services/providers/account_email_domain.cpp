/*
 * Gives the mail domain for accounts made by the signed-in user. It passes two things to
 * InstallationSettings::accountEmailDomain, which decides: the loaded environment, and the user's
 * e-mail, which is left empty when there is no client or no current user.
 */
#include "services/providers/account_email_domain.h"

#include "config/installation_settings.h"
#include "services/providers/app_environment.h"
#include "services/providers/providers.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

QString accountEmailDomain(state::ProviderContainer& container) {
    QString ownEmail;
    if (const auto client = container.read(supabaseClientProvider))
        if (const auto user = client->auth().currentUser()) ownEmail = user->value(u"email"_s).toString();
    return InstallationSettings::accountEmailDomain(container.read(appEnvironmentProvider), ownEmail);
}
