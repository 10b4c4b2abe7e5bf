#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QJsonObject>

// Minimal server: answers GET /health until the full backend lands.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QHttpServer http;
    http.route(QStringLiteral("/health"), [] { return QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}}; });
    quint16 port = 54321;
    const QStringList args = app.arguments();
    const qsizetype portIndex = args.indexOf(QStringLiteral("--port"));
    if (portIndex > 0 && portIndex + 1 < args.size()) port = args.at(portIndex + 1).toUShort();
    if (http.listen(QHostAddress::LocalHost, port) == 0) return 1;
    return app.exec();
}
