// How much memory and time one update check costs against hostile version servers on loopback.
//
//   build/bench/bench_update_check [--qt] [--cap seconds] [mode ...]
//
// For each mode the bench serves HTTPS on 127.0.46.2 (test certificates from tests/fixtures/tls) and runs
// the check in a fresh child process with the default 8 s deadline; the child reports its peak RSS over
// its resident size just before the check, and how long the check took. --qt measures a plain Qt Network
// fetch of the same file instead (a transfer timeout that restarts on every byte, no header cap, nothing
// applied), to compare it with the app's check against the same servers; children still running after
// --cap seconds (default 30) are killed and reported as such.
#include "BenchSupport.h"
#include "VersionServer.h"
#include "services/UpdateChecker.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <limits>

namespace {

const QString kHost = QStringLiteral("127.0.46.2");
const QStringList kModes = {QStringLiteral("valid"),      QStringLiteral("endless-headers"),
                            QStringLiteral("big-status-line"), QStringLiteral("huge-body"),
                            QStringLiteral("trickle"),    QStringLiteral("silent"),
                            QStringLiteral("no-handshake")};

QString fixture(const QString& name) { return QStringLiteral(BRASKVPN_SOURCE_DIR "/tests/fixtures/tls/") + name; }

// ---- the hostile server (parent) ----

class HostileServer : public QObject {
public:
    HostileServer(const QString& mode, bool tls) : m_mode(mode)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(fixture(QStringLiteral("test-server.pem")));
        QFile key(fixture(QStringLiteral("test-server.key")));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            qFatal("cannot read the TLS fixtures");
        config.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
        config.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
        m_tls.setSslConfiguration(config);
        QTcpServer& server = tls ? static_cast<QTcpServer&>(m_tls) : m_plain;
        if (!server.listen(QHostAddress(kHost), 0))
            qFatal("cannot listen on %s", qPrintable(kHost));
        m_port = server.serverPort();
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_port; }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        if (m_mode == QLatin1String("silent") || m_mode == QLatin1String("no-handshake"))
            return; // reads nothing, answers nothing
        connect(socket, &QIODevice::readyRead, socket, [this, socket] {
            socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            answer(socket);
        });
    }

    static void flood(QTcpSocket* socket, const QByteArray& head, const QByteArray& unit)
    {
        VersionServer::sendEndlessly(socket, head, unit, std::numeric_limits<qint64>::max());
    }

    void answer(QTcpSocket* socket)
    {
        const QByteArray policy = R"({"latest_version":"9.9.9","minimum_required":"9.0","download_url":"https://a.example"})";
        const QByteArray valid = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 QByteArray::number(policy.size()) + "\r\nConnection: close\r\n\r\n" + policy;
        if (m_mode == QLatin1String("valid")) {
            socket->write(valid);
            socket->disconnectFromHost();
        } else if (m_mode == QLatin1String("endless-headers")) {
            flood(socket, "HTTP/1.1 200 OK\r\n", "X-Padding: " + QByteArray(1000, 'p') + "\r\n");
        } else if (m_mode == QLatin1String("big-status-line")) {
            flood(socket, "HTTP/1.1 200 ", QByteArray(4096, 'O'));
        } else if (m_mode == QLatin1String("huge-body")) {
            flood(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"latest_version\":\"",
                  QByteArray(4096, '9'));
        } else if (m_mode == QLatin1String("trickle")) {
            // The head at once, then the body a byte every 2 s.
            const qsizetype head = valid.indexOf("\r\n\r\n") + 4;
            socket->write(valid.left(head));
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, rest = valid.mid(head), sent = qsizetype(0)]() mutable {
                if (sent < rest.size())
                    socket->write(rest.mid(sent++, 1));
            });
            timer->start(2000);
        }
    }

    QString m_mode;
    QSslServer m_tls;
    QTcpServer m_plain;
    quint16 m_port = 0;
};

// ---- the check (child) ----

// A plain Qt Network fetch: a transfer timeout that restarts on every byte, the body cut at the check's cap.
QCoro::Task<> qtCheck(QUrl url)
{
    QNetworkAccessManager session;
    QNetworkRequest request(url);
    request.setTransferTimeout(8000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    authorities += QSslCertificate::fromPath(fixture(QStringLiteral("test-ca.pem")), QSsl::Pem);
    tls.setCaCertificates(authorities);
    request.setSslConfiguration(tls);
    QNetworkReply* reply = session.get(request);
    const auto limit = [reply](qint64 received, qint64) {
        if (received > UpdateChecker::kMaxBodyBytes)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, limit);
    co_await reply;
    reply->deleteLater();
}

int runCheck(const QString& hostAndPort, bool qt)
{
    UpdateChecker checker; // reads the deployment the parent wrote
    const qint64 before = bench::statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    if (qt)
        QCoro::waitFor(qtCheck(QUrl(QStringLiteral("https://%1/api/version.json").arg(hostAndPort))));
    else
        QCoro::waitFor(checker.checkForUpdate());
    const qint64 elapsed = clock.elapsed();
    // The Qt Network fetch (--qt) applies nothing it reads.
    std::printf("%lld %lld %d\n", elapsed, bench::statusKb("VmHWM:") - before, checker.updateRequired() ? 1 : 0);
    return 0;
}

int runMode(const QString& mode, bool qt, int capSeconds)
{
    HostileServer server(mode, mode != QLatin1String("no-handshake"));
    const QString hostAndPort = kHost + QLatin1Char(':') + QString::number(server.port());
    QTemporaryDir root;
    QFile deployment(root.filePath(QStringLiteral("deployment.json")));
    if (!deployment.open(QIODevice::WriteOnly))
        qFatal("cannot write the deployment");
    QFile demo(QStringLiteral(BRASKVPN_DEMO_DEPLOYMENT));
    if (!demo.open(QIODevice::ReadOnly))
        qFatal("cannot read the demo deployment");
    QJsonObject object = QJsonDocument::fromJson(demo.readAll()).object();
    object.insert(QStringLiteral("web_server_host"), hostAndPort);
    object.insert(QStringLiteral("extra_ca_file"), fixture(QStringLiteral("test-ca.pem")));
    deployment.write(QJsonDocument(object).toJson());
    deployment.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRASKVPN_ROOT"), root.path());
    environment.insert(QStringLiteral("BRASKVPN_DEPLOYMENT"), deployment.fileName());
    QStringList arguments{QStringLiteral("--child"), hostAndPort};
    if (qt)
        arguments << QStringLiteral("--qt");
    const std::optional<QByteArray> output = bench::runChild(arguments, environment, capSeconds);
    const QString label = (qt ? QStringLiteral("qt   ") : QStringLiteral("curl ")) + mode;
    if (!output) {
        std::printf("%-22s still running after %d s (killed)\n", qPrintable(label), capSeconds);
        return 1;
    }
    const QList<QByteArray> figures = output->trimmed().split(' ');
    if (figures.size() != 3) {
        std::printf("%-22s child failed\n", qPrintable(label));
        return 1;
    }
    std::printf("%-22s %6.2f s   peak RSS +%6.1f MB   update required: %s\n", qPrintable(label),
                figures[0].toDouble() / 1000.0, figures[1].toDouble() / 1024.0,
                figures[2] == "1" ? "yes" : "no");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool qt = arguments.removeAll(QStringLiteral("--qt")) > 0;
    if (arguments.value(0) == QLatin1String("--child"))
        return runCheck(arguments.value(1), qt);
    const int capSeconds = bench::takeOption(arguments, QStringLiteral("--cap"), 30);
    const QStringList modes = arguments.isEmpty() ? kModes : arguments;
    int failures = 0;
    for (const QString& mode : modes)
        failures += runMode(mode, qt, capSeconds);
    return failures == 0 ? 0 : 1;
}
