/*
 * Runs the server until it is told to stop. It checks the numeric options against fixed ranges in
 * ServerSettings and requires the host to be a literal IP. It creates the data folder and locks it
 * against a second server, then picks TLS either on request or for any address that is not
 * loopback. After the backend is listening, the Qt event loop runs until SIGINT or SIGTERM
 * arrives. The signal handler writes a byte to a socket pair, and a notifier in the loop reads it
 * and quits. Exit code 2 marks a bad argument and 1 any other failure.
 */
#include "app/backend_server.h"
#include "app/data_folder_lock.h"
#include "cli/certificate_watch.h"
#include "cli/commands.h"
#include "cli/first_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSocketNotifier>
#include <QSslSocket>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server::cli {

namespace {

// The signal handler writes to end 0 and the event loop's notifier reads end 1. Both stay -1 until
// installSignalHandlers creates the pair.
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop reads the byte and quits.
void onTerminationSignal(int) {
    const char byte = 1;
    // The result is discarded because a signal handler has no way to report a failed write, and a
    // single queued byte already wakes the loop.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

bool installSignalHandlers() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// The sockets a flood keeps open, the handshakes and the connections per address are bounded well above
// the 1,024 files a service starts with: the server takes as many as the system allows it.
void raiseOpenFileLimit() {
    struct rlimit limit {};
    constexpr rlim_t kEnough = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kEnough) return;
    // With a soft limit of 1024 and a hard limit of 524288, the soft limit becomes 65536. With a
    // hard limit of 4096, it becomes 4096.
    limit.rlim_cur = std::min(limit.rlim_max, kEnough);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool parseNumber(const CommandLine& line, const QString& name, qint64 minimum, qint64 maximum, qint64* value,
                 QTextStream& err) {
    // An absent option leaves the caller's default in *value and counts as success.
    if (!line.has(name)) return true;
    bool ok = false;
    const qint64 parsed = line.value(name).toLongLong(&ok);
    if (!ok || parsed < minimum || parsed > maximum) {
        err << "--" << name << " must be a number from " << minimum << " to " << maximum << "\n";
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace

int serve(const CommandLine& line, QTextStream& out, QTextStream& err) {
    ServerSettings settings;
    qint64 port = 54321;
    qint64 maxRows = settings.maxRows;
    qint64 ioThreads = settings.ioThreads;
    // The || chain stops at the first bad option, so only that option's message is printed.
    if (!parseNumber(line, QStringLiteral("port"), 0, 65535, &port, err) ||
        !parseNumber(line, QStringLiteral("max-rows"), 0, 1'000'000'000, &maxRows, err) ||
        !parseNumber(line, QStringLiteral("io-threads"), 0, 64, &ioThreads, err) ||
        !parseNumber(line, QStringLiteral("max-object-bytes"), 1, 1LL << 40, &settings.maxObjectBytes, err) ||
        !parseNumber(line, QStringLiteral("school-quota-bytes"), 0, 1LL << 50, &settings.schoolQuotaBytes,
                     err) ||
        !parseNumber(line, QStringLiteral("family-share-bytes"), 0, 1LL << 50, &settings.familyShareBytes,
                     err) ||
        !parseNumber(line, QStringLiteral("min-free-bytes"), 0, 1LL << 50, &settings.minFreeBytes, err))
        return 2;
    // These casts cannot overflow int, because the ranges above cap the values at 1,000,000,000
    // and 64.
    settings.maxRows = static_cast<int>(maxRows);
    settings.ioThreads = static_cast<int>(ioThreads);

    const QString hostText = line.value(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    // Text that is not a literal address, such as a host name, yields a null QHostAddress.
    const QHostAddress host(hostText);
    if (host.isNull()) {
        err << "--host must be an IP address\n";
        return 2;
    }

    const QString data = line.value(QStringLiteral("data"));
    if (!QDir().mkpath(data)) {
        err << "cannot create " << data << "\n";
        return 1;
    }
    // The lock is declared before the backend, so it outlives the backend and is released only
    // after the backend is destroyed.
    const DataFolderLock lock(data);
    if (!lock.held()) {
        err << "another pimbrook-server";
        if (lock.holder() > 0) err << " (process " << lock.holder() << ")";
        err << " is serving " << QDir(data).absolutePath() << ": stop it first\n";
        return 1;
    }

    // Passwords and children's data never cross a network in clear: plain HTTP only on this computer.
    const bool useTls = line.has(QStringLiteral("tls")) || line.has(QStringLiteral("tls-cert")) ||
                        line.has(QStringLiteral("tls-key")) || !host.isLoopback();
    std::optional<TlsIdentity> identity;
    if (useTls) {
        if (!QSslSocket::supportsSsl()) {
            err << "TLS is not available (Qt's OpenSSL backend is missing)\n";
            return 1;
        }
        identity = tlsIdentity(line, err);
    }

    raiseOpenFileLimit();
    BackendServer backend(data, settings);
    backend.clearLeftovers();
    ensureVersionRow(backend);
    // The listen call returns the port actually bound, which matters when --port 0 lets the system
    // choose. It returns 0 on failure.
    const quint16 bound = backend.listen(
        host, static_cast<quint16>(port),
        identity ? std::optional<QSslConfiguration>(identity->serverConfiguration()) : std::nullopt);
    if (bound == 0) {
        err << "cannot listen on " << hostText << ":" << port << "\n";
        return 1;
    }
    const QString shownHost =
        host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + hostText + u']' : hostText;
    out << "pimbrook-server listening on " << (identity ? "https://" : "http://") << shownHost << ":" << bound
        << Qt::endl;
    if (identity) out << "certificate SHA-256 fingerprint: " << identity->fingerprint() << Qt::endl;
    std::optional<CertificateWatch> watch;
    if (identity) {
        // The lambda captures err by reference, which is sound because watch is destroyed before
        // serve returns. Each notice is stamped with the UTC time and flushed at once.
        watch.emplace(*identity, line, [&err](const QString& notice) {
            err << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << ' ' << notice;
            err.flush();
        });
    }

    // The handlers are installed only now, so a signal that arrives earlier still ends the process
    // with the default action.
    if (!installSignalHandlers()) {
        err << "cannot install signal handlers\n";
        return 1;
    }
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&notifier] {
        // Disabling the notifier keeps further signals from calling quit again while the loop
        // winds down.
        notifier.setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    const int code = QCoreApplication::exec();
    // The backend is stopped explicitly after the loop returns, before any destructors run.
    backend.stop();
    err << "pimbrook-server stopped" << Qt::endl;
    return code;
}

} // namespace server::cli
