#include "platform/Deployment.h"

#include "platform/BundleInfo.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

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

Deployment Deployment::load()
{
    const QString file = path();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Deployment d;
        d.sourcePath = file;
        d.error = QStringLiteral("cannot read deployment file %1: %2").arg(file, f.errorString());
        return d;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20), &parseError);
    if (!doc.isObject()) {
        Deployment d;
        d.sourcePath = file;
        d.error = QStringLiteral("deployment file %1 is not a JSON object: %2").arg(file, parseError.errorString());
        return d;
    }
    return fromJson(doc.object(), file);
}

} // namespace platform
