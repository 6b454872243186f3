#include "platform/Deployment.h"

#include "platform/BundleInfo.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString Deployment::path()
{
    const QString fromEnvironment = qEnvironmentVariable("BRASKVPN_DEPLOYMENT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString user = Paths::configRoot() + QStringLiteral("/deployment.json");
    if (QFileInfo::exists(user))
        return user;
    // The build tree's programs (the demo, the tests) never read the system's file; an installed app
    // never reaches into a source tree.
    if (BundleInfo::runsFromBuildTree())
        return QStringLiteral(BRASKVPN_DEMO_DEPLOYMENT);
    return BundleInfo::systemConfigDir() + QStringLiteral("/deployment.json");
}

Deployment Deployment::fromJson(const QJsonObject& o, const QString& sourcePath)
{
    Deployment d;
    d.raw = o;
    d.sourcePath = sourcePath;
    d.relayHostA = o.value(QStringLiteral("relay_host_a")).toString();
    d.relayHostB = o.value(QStringLiteral("relay_host_b")).toString();
    d.tunnelPSK = o.value(QStringLiteral("tunnel_psk")).toString();
    d.tlsServerName = o.value(QStringLiteral("tls_server_name")).toString();
    const auto server = [&](const char* key) {
        const QJsonObject s = o.value(QLatin1String(key)).toObject();
        return ServerDeployment{s.value(QStringLiteral("server_fingerprint")).toString(),
                                s.value(QStringLiteral("registration_psk")).toString()};
    };
    d.netherlands = server("netherlands");
    d.usa = server("usa");
    d.adAppKey = o.value(QStringLiteral("ad_app_key")).toString();
    d.webServerHost = o.value(QStringLiteral("web_server_host")).toString();
    const QString ca = o.value(QStringLiteral("extra_ca_file")).toString();
    if (!ca.isEmpty())
        d.extraCaFile = QDir::isAbsolutePath(ca) ? ca : QFileInfo(sourcePath).absoluteDir().filePath(ca);
    if (d.relayHostA.isEmpty() || d.relayHostB.isEmpty())
        d.error = QStringLiteral("deployment file %1 names no relay hosts").arg(sourcePath);
    return d;
}

namespace {

// A deployment file is a few kilobytes; anything past this is not one.
constexpr qint64 kMaxDeploymentBytes = 1 << 20;

Deployment failed(const QString& file, const QString& error)
{
    Deployment d;
    d.sourcePath = file;
    d.error = error;
    return d;
}

// Reads the file only when it is a regular file of a sane size, and returns why not otherwise (empty
// when read). A FIFO or a device is never opened: a blocking open of a FIFO hangs until a writer comes.
// The check after the non-blocking open catches a file swapped in after the first look.
QString readDeploymentFile(const QString& file, QByteArray* bytes)
{
    const QByteArray name = QFile::encodeName(file);
    const auto cannotRead = [&] {
        return QStringLiteral("cannot read deployment file %1: %2").arg(file, qt_error_string(errno));
    };
    const auto refusal = [&](const struct stat& info) -> QString {
        if (!S_ISREG(info.st_mode))
            return QStringLiteral("deployment file %1 is not a regular file").arg(file);
        if (info.st_size > kMaxDeploymentBytes)
            return QStringLiteral("deployment file %1 is too large (%2 bytes, at most %3)")
                .arg(file)
                .arg(qint64(info.st_size))
                .arg(kMaxDeploymentBytes);
        return {};
    };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return cannotRead();
    if (QString error = refusal(info); !error.isEmpty())
        return error;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return cannotRead();
    // The one owner of the descriptor, whichever way this returns; the QFile only reads through it.
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QStringLiteral("cannot read deployment file %1: %2").arg(file, f.errorString());
    if (::fstat(fd, &info) != 0)
        return cannotRead();
    if (QString error = refusal(info); !error.isEmpty())
        return error;
    *bytes = f.read(kMaxDeploymentBytes + 1);
    if (bytes->size() > kMaxDeploymentBytes)
        return QStringLiteral("deployment file %1 is too large (more than %2 bytes)")
            .arg(file)
            .arg(kMaxDeploymentBytes);
    return {};
}

} // namespace

Deployment Deployment::load()
{
    const QString file = path();
    QByteArray bytes;
    if (const QString error = readDeploymentFile(file, &bytes); !error.isEmpty())
        return failed(file, error);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failed(
            file, QStringLiteral("deployment file %1 is not a JSON object: %2").arg(file, parseError.errorString()));
    if (!doc.isObject())
        return failed(file,
                      QStringLiteral("deployment file %1 holds a JSON array; a JSON object is expected").arg(file));
    return fromJson(doc.object(), file);
}

} // namespace platform
