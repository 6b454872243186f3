/*
 * Builds server entries and profile data for tunnel tests, and reads or writes the files the app
 * and the tunnel share: servers.json in the app group container, and the profile store. The
 * QVERIFY helpers return at their first failed check and mark the current test as failed; they do
 * not throw.
 */
#include "TunnelTestSupport.h"

#include "platform/AppGroupContainer.h"
#include "platform/AtomicFile.h"
#include "platform/JsonSerialization.h"
#include "platform/Paths.h"
#include "platform/vpn/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace TunnelTestSupport {

namespace {
const QString kPsk = QStringLiteral("dd70e613ca24a3e95e60492fb6d30d0dba1eb531bc198a3d36164aa8e6fa7142");

// All entries share the same settings and differ only in relay address and fingerprint.
QJsonObject entry(const QString& relay, const QString& fingerprint) {
    return QJsonObject{{QStringLiteral("dns"), QStringLiteral("1.1.1.1")},
                       {QStringLiteral("min_live_connections"), 1},
                       {QStringLiteral("num_connections"), 4},
                       {QStringLiteral("psk"), kPsk},
                       {QStringLiteral("relay_address"), relay},
                       {QStringLiteral("server_fingerprint"), fingerprint},
                       {QStringLiteral("sni"), QStringLiteral("www.example.org")},
                       {QStringLiteral("tun_mtu"), 1400}};
}
} // namespace

ServerModel server(const QString& name, const QString& relayAddress) {
    ServerModel::Connection c;
    c.name = name;
    c.relayAddress = relayAddress;
    c.psk = kPsk;
    c.sni = QStringLiteral("www.example.org");
    c.dns = QStringLiteral("1.1.1.1");
    c.serverFingerprint = QStringLiteral("AA:BB");
    c.numConnections = 4;
    c.minLiveConnections = 1;
    c.tunMTU = 1400;
    return ServerModel(c);
}

QJsonArray serversFile(const QString& hostA, const QString& hostB) {
    // Entries on port 8443 carry fingerprint AA:BB and entries on 8445 carry CC:DD, so each
    // fingerprint has one relay on hostA and one on hostB.
    return QJsonArray{entry(hostA + QStringLiteral(":8443"), QStringLiteral("AA:BB")),
                      entry(hostB + QStringLiteral(":8443"), QStringLiteral("AA:BB")),
                      entry(hostA + QStringLiteral(":8445"), QStringLiteral("CC:DD")),
                      entry(hostB + QStringLiteral(":8445"), QStringLiteral("CC:DD"))};
}

void writeServersFile(const QJsonArray& entries) {
    // An empty optional, meaning the container could not be found, fails the test here before
    // anything is written.
    const auto container = platform::AppGroupContainer::url(platform::kAppGroup);
    QVERIFY(container);
    QVERIFY(platform::writeFileAtomically(*container + QStringLiteral("/servers.json"),
                                          platform::JsonSerialization::sortedCompact(entries)));
}

std::optional<QJsonArray> storedProfiles() {
    QString error;
    // The error text is dropped; the caller sees only the nullopt.
    return platform::vpn::ProfileStore().readAll(&error);
}

std::optional<QJsonObject> storedAppProfile() {
    const auto profiles = storedProfiles();
    if (!profiles)
        return std::nullopt;
    // The first profile whose protocolConfiguration names the tunnel bundle wins; missing keys
    // read as empty and do not match.
    for (const QJsonValue& value : *profiles) {
        const QJsonObject protocol =
            value.toObject().value(QStringLiteral("protocolConfiguration")).toObject();
        if (protocol.value(QStringLiteral("providerBundleIdentifier")).toString() ==
            platform::kTunnelBundleId)
            return value.toObject();
    }
    return std::nullopt;
}

void writeStore(const QByteArray& bytes) {
    // The store's folder is made, as a private folder, before the file is written into it.
    QVERIFY(platform::Paths::ensurePrivateDir(QFileInfo(platform::vpn::ProfileStore::path()).path()));
    QVERIFY(platform::writeFileAtomically(platform::vpn::ProfileStore::path(), bytes));
}

} // namespace TunnelTestSupport
