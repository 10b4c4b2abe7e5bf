#pragma once

#include "cli/command_line.h"

#include <QTextStream>

namespace server::cli {

// The options that take no value.
const QStringList& flagOptions();

// Each returns the exit code; normal output goes to `out`, problems to `err`.
int serve(const CommandLine& line, QTextStream& out, QTextStream& err);
int createSchool(const CommandLine& line, QTextStream& out, QTextStream& err);
int seed(const CommandLine& line, QTextStream& out, QTextStream& err);
int keys(const CommandLine& line, QTextStream& out, QTextStream& err);

} // namespace server::cli
