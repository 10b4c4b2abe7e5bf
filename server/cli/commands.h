#pragma once

#include "cli/command_line.h"
#include "tls/tls_identity.h"

#include <QTextStream>
#include <optional>

namespace server::cli {

// The options that take no value.
const QStringList& flagOptions();

// create-school --if-no-school on a folder that already has a school: nothing made, this exit code.
constexpr int kSchoolExists = 3;

// Each returns the exit code; normal output goes to `out`, problems to `err`.
int serve(const CommandLine& line, QTextStream& out, QTextStream& err);
int createSchool(const CommandLine& line, QTextStream& out, QTextStream& err);
int seed(const CommandLine& line, QTextStream& out, QTextStream& err);
int keys(const CommandLine& line, QTextStream& out, QTextStream& err);
int backup(const CommandLine& line, QTextStream& out, QTextStream& err);
int usage(const CommandLine& line, QTextStream& out, QTextStream& err);
int prune(const CommandLine& line, QTextStream& out, QTextStream& err);

// The identity `--tls-cert FILE --tls-key FILE` name, else the data folder's self-signed one (made when
// missing, which is said on `err`); a certificate expired or near its end is warned about on `err`, with
// how to renew it. Throws
// std::runtime_error (one of the two files named without the other, unreadable files).
TlsIdentity tlsIdentity(const CommandLine& line, QTextStream& err);
// The lines warning of `identity`'s certificate expired or near its end at `now`, with how to renew it
// (the files `line` names, else the data folder's own); empty while it has long to go.
QString expiryNotice(const TlsIdentity& identity, const CommandLine& line, const QDateTime& now);

} // namespace server::cli
