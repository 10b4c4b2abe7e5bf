#pragma once

// `pimbrook-server <command> --option value … [positional]`: the command name, its
// options and positional arguments, with the checks every command shares.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace server::cli {

struct CommandLine {
    QString command;
    QHash<QString, QString> options; // "--data DIR" → {"data", "DIR"}; flags map to "true"
    QStringList positional;

    // Parses the arguments after the program name; `flags` are options that take no value.
    // Returns nullopt and sets `error` when an option lacks its value.
    static std::optional<CommandLine> parse(const QStringList& arguments, const QStringList& flags,
                                            QString* error);

    QString value(const QString& name, const QString& fallback = {}) const {
        return options.value(name, fallback);
    }
    bool has(const QString& name) const { return options.contains(name); }
};

} // namespace server::cli
