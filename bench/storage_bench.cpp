// Storage throughput on loopback: an in-process pimbrook-server on its own thread and an
// administrator uploading a file to the school's documents bucket, then reading it back
// through its public address. Reports the median and best MB/s of several rounds.
//
// Usage: storage_bench [--megabytes 10] [--rounds 7]

#include "app/backend_server.h"
#include "app/provisioning.h"
#include "bench_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QTextStream out(stdout);
const QString kSchool = u"bench_school"_s;

struct ServerInfo {
    quint16 port = 0;
    QString anonKey;
    QString adminToken;
};

// One school with its administrator, whose token uploads.
void seedSchool(server::BackendServer& backend, ServerInfo& info) {
    server::Provisioning provisioning(backend);
    provisioning.createSchool(u"Scuola Benchmark"_s, kSchool);
    server::NewUser admin;
    admin.schoolId = kSchool;
    admin.role = u"ADMIN"_s;
    admin.email = u"admin@bench.it"_s;
    admin.password = u"password123"_s;
    admin.firstName = u"Admin"_s;
    info.adminToken = BenchServer::tokenFor(backend, provisioning.createUser(admin));
}

// Sends the request and waits for the whole answer; returns the HTTP status (0 on a network failure).
int exchange(QNetworkReply* reply, QByteArray* body = nullptr) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body) *body = reply->readAll();
    reply->deleteLater();
    return status;
}

double megabytesPerSecond(qint64 bytes, qint64 nanoseconds) {
    return double(bytes) * 1e3 / double(std::max<qint64>(nanoseconds, 1));
}

void report(const char* label, std::vector<double> rates) {
    std::sort(rates.begin(), rates.end());
    out << label << "  median " << QString::number(rates[rates.size() / 2], 'f', 0) << " MB/s   best "
        << QString::number(rates.back(), 'f', 0) << " MB/s   (n=" << rates.size() << ")\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"megabytes"_s, u"File size in MB."_s, u"n"_s, u"10"_s});
    parser.addOption({u"rounds"_s, u"Upload and read rounds."_s, u"n"_s, u"7"_s});
    parser.process(app);
    const qint64 size = parser.value(u"megabytes"_s).toLongLong() * 1000 * 1000;
    const int rounds = std::max(1, parser.value(u"rounds"_s).toInt());

    ServerInfo info;
    BenchServer backend([&](server::BackendServer& seeded) { seedSchool(seeded, info); });
    if (!backend.startAndWait()) {
        out << "server failed: " << backend.error() << "\n";
        return 1;
    }
    info.port = backend.port();
    info.anonKey = backend.anonKey();

    QByteArray payload(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(payload.data()), size / 4);

    QNetworkAccessManager network;
    const QString base = u"http://127.0.0.1:%1/storage/v1/object/"_s.arg(info.port);
    std::vector<double> uploads, reads;
    for (int round = 0; round < rounds; ++round) {
        const QString path = u"school_documents/%1/%2.pdf"_s.arg(kSchool).arg(round);
        QNetworkRequest upload(QUrl(base + path));
        upload.setRawHeader("apikey", info.anonKey.toUtf8());
        upload.setRawHeader("Authorization", "Bearer " + info.adminToken.toUtf8());
        upload.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/pdf"));
        QElapsedTimer clock;
        clock.start();
        const int uploadStatus = exchange(network.post(upload, payload));
        const qint64 uploadNs = clock.nsecsElapsed();
        if (uploadStatus != 200) {
            out << "upload failed with status " << uploadStatus << "\n";
            return 1;
        }

        QByteArray body;
        clock.restart();
        const int readStatus =
            exchange(network.get(QNetworkRequest(QUrl(base + u"public/"_s + path))), &body);
        const qint64 readNs = clock.nsecsElapsed();
        if (readStatus != 200 || body != payload) {
            out << "read failed with status " << readStatus << "\n";
            return 1;
        }
        uploads.push_back(megabytesPerSecond(size, uploadNs));
        reads.push_back(megabytesPerSecond(size, readNs));
    }

    out << size / 1000000 << " MB file over HTTP on loopback\n";
    report("upload", uploads);
    report("public read", reads);
    out.flush();
    return 0;
}
