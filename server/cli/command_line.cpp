/*
 * Scans the arguments left to right: an argument starting with "--" is an option, the first other
 * word is the command, and each later word is positional. Parsing fails only when a value-taking
 * option is the last argument.
 */
#include "cli/command_line.h"

namespace server::cli {

std::optional<CommandLine> CommandLine::parse(const QStringList& arguments, const QStringList& flags,
                                              QString* error) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("--"))) {
            QString name = argument.mid(2);
            const qsizetype equals = name.indexOf(u'=');
            // `--name=value` splits at the first '=' and works for flags too. A repeated option
            // keeps its last value, because insert replaces.
            if (equals >= 0) {
                line.options.insert(name.left(equals), name.mid(equals + 1));
            } else if (flags.contains(name)) {
                line.options.insert(name, QStringLiteral("true"));
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value whatever it looks like: `--to --into`
                // sets "to" to "--into".
                line.options.insert(name, arguments.at(++i));
            } else {
                if (error) *error = QStringLiteral("option --%1 needs a value").arg(name);
                return std::nullopt;
            }
        } else if (line.command.isEmpty()) {
            line.command = argument;
        } else {
            line.positional.append(argument);
        }
    }
    return line;
}

} // namespace server::cli
