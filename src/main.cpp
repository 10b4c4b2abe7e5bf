/*
 * Starts the desktop application: it quiets debug output, installs the Italian translations and
 * theme, and waits for local storage. It then loads the environment file and refuses to start,
 * with a dialog, when that file is missing, cannot be parsed or lacks valid backend settings. The
 * parsed map reaches the root window through its options. After the event loop ends, local storage
 * is flushed before the exit status is returned.
 */
#include "services/platform/backend_client.h"
#include "services/platform/local_storage_service.h"
#include "theme/app_theme.h"
#include "tumbleweft_app.h"
#include "utils/app_logging.h"
#include "utils/dotenv.h"
#include "utils/local_time_zone.h"
#include "widgets/scroll_area_accessible.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// ".env" is looked up in the working folder first (how scripts/run starts the app), then beside the
// executable; the installed package reads the user's ~/.config/pimbrook/pimbrook.env, then the
// computer's /etc/pimbrook/pimbrook.env (one file for every account of a shared classroom PC).
QString findEnvironmentFile() {
    const QStringList candidates{QDir::current().absoluteFilePath(u".env"_s),
                                 QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u".env"_s),
                                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                     u"/pimbrook/pimbrook.env"_s,
                                 u"/etc/pimbrook/pimbrook.env"_s};
    for (const auto& path : candidates)
        if (QFileInfo(path).isFile()) return path;
    // Returned even when absent, so the error dialog names the system-wide place for the file.
    return candidates.last(); // where an installed copy expects it
}

// Blocks on a modal dialog, then gives 1, which main returns as the exit status.
int failStart(const QString& message) {
    QMessageBox box(QMessageBox::Critical, u"Pimbrook"_s, message);
    box.addButton(u"Chiudi"_s, QMessageBox::AcceptRole);
    box.exec();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    readLocalTimeZoneOnce();
    QApplication app(argc, argv);
    app_logging::quietDebugOutput();
    QApplication::setApplicationName(u"Pimbrook"_s);
    // AppVersion::installed reads this value back, without any '+' part.
    QApplication::setApplicationVersion(QStringLiteral(PIMBROOK_VERSION));

    // Qt's own texts of standard dialogs and pickers, in Italian.
    QTranslator qtTranslations;
    // The translator is a local of main, so it stays installed until main returns.
    if (qtTranslations.load(QLocale(QLocale::Italian, QLocale::Italy), u"qtbase"_s, u"_"_s,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    // Italian locale for dates and numbers, palette, fonts and style sheet.
    AppTheme::install(app);
    installScrollAreaAccessible();

    // Waited for synchronously, so storage is ready before anything below runs.
    QCoro::waitFor(LocalStorageService::init());

    const QString envPath = findEnvironmentFile();
    QHash<QString, QString> environment;
    // Catch clauses are tried in order, so a parse error is reported with its line and reason
    // before the generic read failure is considered.
    try {
        environment = dotenv::load(envPath);
    } catch (const dotenv::ParseError& error) {
        return failStart(u"Il file di configurazione \"%1\" non è valido (riga %2: %3).\n\n"
                         "Pimbrook non può avviarsi."_s.arg(QDir::toNativeSeparators(envPath))
                             .arg(error.line())
                             .arg(error.reason()));
    } catch (const std::exception&) {
        return failStart(u"Il file di configurazione \"%1\" manca o non si può leggere.\n\n"
                         "Pimbrook non può avviarsi senza l'indirizzo del server e la chiave di accesso "
                         "(SUPABASE_URL e SUPABASE_ANON_KEY)."_s.arg(QDir::toNativeSeparators(envPath)));
    }

    // An empty text means the backend settings are acceptable.
    if (const QString problem = backendSettingsProblem(environment); !problem.isEmpty())
        return failStart(
            u"Il file di configurazione \"%1\" non è valido: %2\n\nPimbrook non può avviarsi."_s.arg(
                QDir::toNativeSeparators(envPath), problem));

    TumbleweftApp::Options options;
    options.environment = environment;
    TumbleweftApp root(options);
    WindowPlacement::restore(root);
    WindowPlacement::rememberOnClose(root);
    root.show();
    const int status = app.exec();
    // Flushed after the event loop has ended and before returning, so pending storage work
    // finishes before exit.
    QCoro::waitFor(LocalStorageService::flush());
    return status;
}
