/*
 * The app version is fixed at build time by PIMBROOK_APP_VERSION. ensureVersionRow first selects
 * the row through Provisioning and posts one only when none came back. generatePassword builds a
 * 16-character password from the system random source.
 */
#include "cli/first_run.h"

#include "app/backend_server.h"
#include "app/provisioning.h"

#include <QJsonObject>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace server::cli {

QString builtAppVersion() {
    return QStringLiteral(PIMBROOK_APP_VERSION);
}

bool ensureVersionRow(BackendServer& backend) {
    Provisioning provisioning(backend);
    if (!provisioning.select(u"app_config"_s, "select=key&key=eq.min_required_version").isEmpty())
        return false;
    provisioning.call("POST", u"app_config"_s, {},
                      QJsonObject{{u"key"_s, u"min_required_version"_s}, {u"value"_s, builtAppVersion()}});
    return true;
}

QString generatePassword() {
    static const QString alphabet = u"abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
    QRandomGenerator* random = QRandomGenerator::system();
    QString password;
    // bounded(55) gives a uniform index into the 55-character alphabet, so each character is
    // equally likely.
    for (int i = 0; i < 16; ++i)
        password +=
            alphabet.at(static_cast<qsizetype>(random->bounded(static_cast<quint32>(alphabet.size()))));
    return password;
}

} // namespace server::cli
