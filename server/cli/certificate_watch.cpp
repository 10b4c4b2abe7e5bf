/*
 * A timer started in the constructor fires every `every` (a day by default). Each tick builds the
 * expiry notice for the identity at the current UTC time and hands it to the log callback only
 * when it is not empty.
 */
#include "cli/certificate_watch.h"

#include "cli/commands.h"

#include <QDateTime>

namespace server::cli {

CertificateWatch::CertificateWatch(TlsIdentity identity, CommandLine line, Log log,
                                   std::chrono::milliseconds every, QObject* parent)
    : QObject(parent)
    , m_identity(std::move(identity))
    , m_line(std::move(line))
    , m_log(std::move(log)) {
    connect(&m_timer, &QTimer::timeout, this, &CertificateWatch::check);
    m_timer.start(every);
}

void CertificateWatch::check() {
    const QString notice = expiryNotice(m_identity, m_line, QDateTime::currentDateTimeUtc());
    if (!notice.isEmpty()) m_log(notice);
}

} // namespace server::cli
