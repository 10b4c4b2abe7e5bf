/*
 * Turns the process arguments into a CommandLine and dispatches on the command name to one of the
 * command functions, returning an exit code. Argument and usage errors give 2, and a
 * std::exception thrown by a command gives 1. Otherwise the command's own code is returned. The
 * usage text goes to stderr with errors and to stdout when help was asked for.
 */
#include "cli/cli.h"

#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace server::cli {

namespace {

// The help text for every command and its options, printed with usage errors and on request.
const char* const kUsage =
    "usage: pimbrook-server <command> --data DIR [options]\n"
    "  serve --data DIR [--host 127.0.0.1] [--port 54321] [--max-rows 0] [--max-object-bytes N]\n"
    "        [--school-quota-bytes N] [--family-share-bytes N] [--min-free-bytes N] [--io-threads 2] "
    "[--tls]\n"
    "        [--tls-cert FILE --tls-key FILE]\n"
    "        (HTTPS whenever --host is not a loopback address; without --tls-cert, with the data folder's\n"
    "        self-signed certificate, made on first use)\n"
    "  create-school --data DIR --name NAME --admin-email EMAIL (--admin-password PASSWORD | "
    "--generate-password)\n"
    "                [--id ID] [--if-no-school] [--url URL] [--env FILE]\n"
    "        (--if-no-school: a folder that has a school is left as it is, exit code 3)\n"
    "  seed --data DIR FILE.json\n"
    "  keys --data DIR [--url URL] [--service] [--tls-cert FILE --tls-key FILE]\n"
    "        (an https URL adds the certificate's fingerprint, SUPABASE_CERT_SHA256)\n"
    "  backup --data DIR (--to DIR | --into DIR [--keep N])\n"
    "        (a consistent copy, also while the server runs: into a new folder, or into a folder of its own\n"
    "        named by the time inside DIR, keeping the newest N there)\n"
    "  usage --data DIR\n"
    "        (what the stored files take, school by school: by bucket, by uploader, and named by no row)\n"
    "  prune --data DIR [--min-age-minutes 1440]\n"
    "        (removes the stored files no row names, written at least that long ago; also while serving)\n";

} // namespace

// Only these names are parsed as valueless flags; any other option takes the next argument as its
// value. A flag left off this list would swallow the word after it: `--tls --port 1` would set tls
// to "--port".
const QStringList& flagOptions() {
    static const QStringList flags{QStringLiteral("service"), QStringLiteral("help"),
                                   QStringLiteral("generate-password"), QStringLiteral("if-no-school"),
                                   QStringLiteral("tls")};
    return flags;
}

// Sets the variable only when it is unset, so any explicit value is kept.
void useQtEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

int run(int argc, char** argv) {
    // Must come before the QCoreApplication below is made.
    useQtEventLoop();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    // mid(1) drops the program name.
    const auto line = CommandLine::parse(app.arguments().mid(1), flagOptions(), &error);
    if (!line) {
        err << error << "\n" << kUsage;
        return 2;
    }
    // With no command, the usage text goes to stderr with exit code 2. A help command or --help
    // goes to stdout with exit code 0, except that `--help` alone still has no command and so gets
    // 2.
    if (line->command.isEmpty() || line->has(QStringLiteral("help")) ||
        line->command == QLatin1String("help")) {
        (line->command.isEmpty() ? err : out) << kUsage;
        return line->command.isEmpty() ? 2 : 0;
    }
    // Every command needs --data, so it is checked once here. `--data=` with an empty value counts
    // as missing.
    if (line->value(QStringLiteral("data")).isEmpty()) {
        err << "--data DIR is required\n" << kUsage;
        return 2;
    }
    // Only std::exception is caught, and it becomes exit code 1 with its message.
    try {
        if (line->command == QLatin1String("serve")) return serve(*line, out, err);
        if (line->command == QLatin1String("create-school")) return createSchool(*line, out, err);
        if (line->command == QLatin1String("seed")) return seed(*line, out, err);
        if (line->command == QLatin1String("keys")) return keys(*line, out, err);
        if (line->command == QLatin1String("backup")) return backup(*line, out, err);
        if (line->command == QLatin1String("usage")) return usage(*line, out, err);
        if (line->command == QLatin1String("prune")) return prune(*line, out, err);
    } catch (const std::exception& exception) {
        err << "error: " << exception.what() << "\n";
        return 1;
    }
    // Reached only when no command name matched.
    err << "unknown command: " << line->command << "\n" << kUsage;
    return 2;
}

} // namespace server::cli
