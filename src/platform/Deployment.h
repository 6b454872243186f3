#pragma once

#include <QJsonObject>
#include <QString>

namespace platform {

// Per-deployment values that must never be literals in code: relay hosts, keys, fingerprints, the TLS
// server name, the ad app key and the maker's web server. They come from a JSON deployment file, looked
// up in this order: $BRASKVPN_DEPLOYMENT, <config root>/deployment.json, then for an installed program
// <sysconfdir>/braskvpn/deployment.json (/etc/braskvpn for a /usr installation) and for a program of the
// build tree the demo file of the sources (loopback relays, demo keys).
struct ServerDeployment {
    QString serverFingerprint; // SHA-256 pin, 32 upper-case hex pairs joined by ':'
    QString registrationPSK;   // 64 lower-case hex digits
};

struct Deployment {
    QString relayHostA;
    QString relayHostB;
    QString tunnelPSK;     // 64 hex digits, shared by the built-in servers
    QString tlsServerName; // SNI the tunnel presents
    ServerDeployment netherlands;
    ServerDeployment usa;
    QString adAppKey;
    QString webServerHost;  // "host" or "host:port" of the maker's HTTPS web server
    QString extraCaFile;    // optional PEM file trusted in addition to the system CAs (test deployments)
    QJsonObject raw;        // the whole file, for settings a layer reads on its own
    QString sourcePath;     // the file these values came from
    QString error;          // empty when the file was read; otherwise why it could not be

    bool isValid() const { return error.isEmpty(); }

    // Reads the deployment file now (it is small; callers that need a stable value keep their copy).
    static Deployment load();
    // The path load() reads.
    static QString path();
    static Deployment fromJson(const QJsonObject& object, const QString& sourcePath);
};

} // namespace platform
