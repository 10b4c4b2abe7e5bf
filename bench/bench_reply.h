#pragma once

// What the benchmarks that drive a server process share: an HTTP answer, the check that stops a run on an
// unexpected status, and a command-line run of the server (for seeding and keys).

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

struct Reply {
    int status = 0;
    QByteArray body; // as the application reads it (unpacked when it came compressed)
};

inline void expect(const Reply& reply, int status, const char* what) {
    if (reply.status != status)
        throw std::runtime_error(std::string(what) + ": HTTP " + std::to_string(reply.status) + " " +
                                 reply.body.left(300).toStdString());
}

// The command's trimmed standard output; throws when it fails or outlasts `timeoutMs`.
inline QString runCommand(const QString& exe, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(exe, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        throw std::runtime_error("command failed: " + arguments.join(u' ').toStdString() + "\n" +
                                 process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The id of the school `create-school` made, read from its report.
inline QString createdSchoolId(const QString& report) {
    const auto match = QRegularExpression(QStringLiteral("created, id ([0-9A-Za-z-]+)")).match(report);
    if (!match.hasMatch())
        throw std::runtime_error("create-school gave no school id: " + report.toStdString());
    return match.captured(1);
}
