#pragma once

// A server runs for months on the certificate it started with: `serve` looks at it again every day, and
// from a month before its end says so in the log each day, with how to renew it, as it did at start.

#include "cli/command_line.h"
#include "tls/tls_identity.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace server::cli {

class CertificateWatch : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString& lines)>;

    CertificateWatch(TlsIdentity identity, CommandLine line, Log log,
                     std::chrono::milliseconds every = std::chrono::hours(24), QObject* parent = nullptr);

private:
    void check();

    TlsIdentity m_identity;
    CommandLine m_line;
    Log m_log;
    QTimer m_timer;
};

} // namespace server::cli
