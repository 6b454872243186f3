/*
 * Runs the tunnel process's lifecycle without carrying traffic. startTunnel reads the provider
 * configuration, finds the app group's shared container and validates config.json there. It then
 * locates the matching servers.json entry, starts a heartbeat timer and prints "connected" on
 * stdout. switchServer rereads servers.json, picks the next server's first endpoint through the
 * server-group ordinals, and writes the app-facing index and a change timestamp to the shared
 * defaults around "reasserting" and "connected". stopTunnel halts the heartbeat and marks the
 * stop. beat, switchServer and stopTunnel all depend on the app group and container that
 * startTunnel stores.
 */
#include "PacketTunnelProvider.h"

#include "TunnelLog.h"

#include "platform/AppGroupContainer.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/ServerGroups.h"
#include "platform/vpn/TunnelHeartbeat.h"

#include <QFile>
#include <QJsonDocument>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Files larger than 1 MiB (1 << 20 bytes) are refused before parsing.
constexpr qint64 kMaxFileBytes = 1 << 20;

std::optional<QJsonDocument> readJsonFile(const QString& path, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxFileBytes) {
        *reason = QStringLiteral("%1 is too large").arg(path);
        return std::nullopt;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = QStringLiteral("%1 is not valid JSON (%2)").arg(path, error.errorString());
        return std::nullopt;
    }
    return document;
}

// JSON numbers arrive as doubles, so this accepts only whole values inside [low, high]. For
// example, 3.0 passes, 3.5 fails, and the string "3" fails.
bool isInteger(const QJsonValue& value, qint64 low, qint64 high) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::floor(number) == number && number >= double(low) && number <= double(high);
}

// The flush makes each status line reach a piped reader immediately instead of waiting in a
// buffer.
void report(const char* status) {
    std::printf("%s\n", status);
    std::fflush(stdout);
}

std::unique_ptr<platform::UserDefaults> sharedDefaults(const QString& appGroup) {
    return platform::UserDefaults::suite(appGroup);
}
} // namespace

// Rejects separators, NUL and the dot names, so appending the name to the container path names a
// file directly inside it. For example, "../x" and "a/b" are refused.
bool PacketTunnelProvider::isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> PacketTunnelProvider::configProblem(const QJsonObject& config) {
    const QString relay = config.value(QStringLiteral("relay_address")).toString();
    const qsizetype colon = relay.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? relay.mid(colon + 1).toInt(&portOk) : 0;
    if (!config.value(QStringLiteral("relay_address")).isString() || colon <= 0 || !portOk || port < 1 ||
        port > 65535)
        return QStringLiteral("\"relay_address\" is not host:port");
    // toString() of a missing or non-string value is empty, so absent, non-string and "" are all
    // rejected.
    if (config.value(QStringLiteral("psk")).toString().isEmpty())
        return QStringLiteral("\"psk\" is missing or empty");
    if (!config.value(QStringLiteral("sni")).isString())
        return QStringLiteral("\"sni\" is missing");
    if (!isInteger(config.value(QStringLiteral("num_connections")), 1, 64))
        return QStringLiteral("\"num_connections\" is not a whole number from 1 to 64");
    if (!isInteger(config.value(QStringLiteral("min_live_connections")), 1, 64))
        return QStringLiteral("\"min_live_connections\" is not a whole number from 1 to 64");
    if (!isInteger(config.value(QStringLiteral("tun_mtu")), 68, 65535))
        return QStringLiteral("\"tun_mtu\" is not a whole number from 68 to 65535");
    // These keys are optional: an absent key passes, but a present key must be a string, so JSON
    // null is rejected too.
    for (const char* key : {"dns", "server_fingerprint", "registration_psk"}) {
        const QJsonValue value = config.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isString())
            return QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key));
    }
    return std::nullopt;
}

bool PacketTunnelProvider::startTunnel(const QByteArray& providerConfigurationJson) {
    // Unparsable JSON yields an empty object, which then fails the checks below.
    const QJsonObject provider = QJsonDocument::fromJson(providerConfigurationJson).object();
    m_appGroup = provider.value(QStringLiteral("appGroup")).toString();
    const QString configFilename = provider.value(QStringLiteral("configFilename")).toString();
    // isString distinguishes an absent configFilename; an empty one is caught by isPlainFileName
    // below.
    if (m_appGroup.isEmpty() || !provider.value(QStringLiteral("configFilename")).isString()) {
        TunnelLog::write(
            QStringLiteral("refused: the provider configuration lacks \"appGroup\" or \"configFilename\""));
        return false;
    }
    if (!isPlainFileName(configFilename)) {
        TunnelLog::write(QStringLiteral("refused: \"configFilename\" is not a plain file name"));
        return false;
    }
    const std::optional<QString> container = platform::AppGroupContainer::url(m_appGroup);
    if (!container) {
        TunnelLog::write(QStringLiteral("refused: no shared container for the app group"));
        return false;
    }
    m_container = *container;
    QString reason;
    const std::optional<QJsonDocument> document =
        readJsonFile(m_container + QLatin1Char('/') + configFilename, &reason);
    if (!document || !document->isObject()) {
        TunnelLog::write(
            QStringLiteral("refused: %1")
                .arg(document ? QStringLiteral("the configuration is not a JSON object") : reason));
        return false;
    }
    if (const auto problem = configProblem(document->object())) {
        TunnelLog::write(QStringLiteral("refused: malformed configuration: %1").arg(*problem));
        return false;
    }
    m_config = document->object();
    if (qEnvironmentVariableIsSet("BRASKVPN_TUNNEL_CRASH_ON_START")) {
        // Test switch: a tunnel that dies while starting, every time (what a reconnect loop looks like).
        TunnelLog::write(QStringLiteral("crashing at start (test switch)"));
        ::kill(::getpid(), SIGKILL);
    }

    // Where the endpoint sits in servers.json, so a switch can move on from it.
    if (const auto servers = readServers(&reason)) {
        // The first entry whose relay_address and psk both match wins. If servers.json is
        // unreadable or nothing matches, m_currentEntry stays -1 and the start still succeeds.
        for (qsizetype i = 0; i < servers->size(); ++i) {
            const QJsonObject entry = servers->at(i).toObject();
            if (entry.value(QStringLiteral("relay_address")) ==
                    m_config.value(QStringLiteral("relay_address")) &&
                entry.value(QStringLiteral("psk")) == m_config.value(QStringLiteral("psk"))) {
                m_currentEntry = int(i);
                break;
            }
        }
    }

    TunnelLog::write(QStringLiteral("up: relay %1, %2")
                         .arg(m_config.value(QStringLiteral("relay_address")).toString(), userSettings()));
    // An immediate beat makes the heartbeat fresh now rather than only at the first 5 s tick.
    beat();
    m_heartbeat.setInterval(kHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &PacketTunnelProvider::beat);
    m_heartbeat.start();
    // "connected" is printed only after every check above has passed.
    report("connected");
    return true;
}

QString PacketTunnelProvider::userSettings() const {
    // The user's settings as the app mirrored them; this stand-in routes nothing, so it only reports them.
    const auto defaults = sharedDefaults(m_appGroup);
    if (!defaults)
        return QStringLiteral("no settings");
    // Tri-state per key: "unset" when the key is absent, otherwise "on" or "off" from its boolean.
    const auto onOff = [&](const char* key) {
        return defaults->contains(QLatin1String(key)) ? (defaults->boolForKey(QLatin1String(key)) ? "on" : "off")
                                                       : "unset";
    };
    return QStringLiteral("dns %1, kill switch %2, direct routing %3")
        .arg(defaults->stringForKey(QStringLiteral("selectedDNS")).value_or(QStringLiteral("unset")),
             QLatin1String(onOff("killSwitch")), QLatin1String(onOff("bypassRussianSites")));
}

void PacketTunnelProvider::beat() {
    platform::vpn::TunnelHeartbeat::beat(m_appGroup);
}

void PacketTunnelProvider::stopTunnel() {
    m_heartbeat.stop();
    // With an empty app group there are no shared defaults to mark, so only the log line is
    // written.
    if (!m_appGroup.isEmpty())
        platform::vpn::TunnelHeartbeat::markStopped(m_appGroup);
    TunnelLog::write(QStringLiteral("stopped"));
}

std::optional<QJsonArray> PacketTunnelProvider::readServers(QString* reason) const {
    const std::optional<QJsonDocument> document =
        readJsonFile(m_container + QStringLiteral("/servers.json"), reason);
    if (!document)
        return std::nullopt;
    if (!document->isArray()) {
        *reason = QStringLiteral("servers.json is not a JSON array");
        return std::nullopt;
    }
    for (const QJsonValue& entry : document->array()) {
        if (!entry.isObject() || !entry.toObject().value(QStringLiteral("relay_address")).isString()) {
            *reason = QStringLiteral("servers.json holds a malformed entry");
            return std::nullopt;
        }
    }
    return document->array();
}

void PacketTunnelProvider::switchServer() {
    // m_container is set only once startTunnel has found the container, so a switch before that
    // does nothing.
    if (m_container.isEmpty())
        return;
    QString reason;
    const std::optional<QJsonArray> servers = readServers(&reason);
    if (!servers || servers->isEmpty()) {
        TunnelLog::write(QStringLiteral("switch ignored: %1")
                             .arg(servers ? QStringLiteral("servers.json is empty") : reason));
        return;
    }
    const QList<int> ordinals = platform::vpn::ServerGroups::serverOrdinals(*servers);
    // Takes the last entry's ordinal plus one as the number of servers.
    const int serverCount = ordinals.last() + 1;
    int target = 0;
    // When the current entry is unknown (-1), target stays 0 and the switch goes to the first
    // entry.
    if (m_currentEntry >= 0 && m_currentEntry < servers->size()) {
        if (serverCount > 1) {
            // The first endpoint of the next server, wrapping around.
            const int next = (ordinals.at(m_currentEntry) + 1) % serverCount;
            target = int(ordinals.indexOf(next));
        } else if (servers->size() > 1) {
            // One server with three endpoints: current entry 2 wraps to 0.
            target = (m_currentEntry + 1) % int(servers->size()); // another relay of the one server
        } else {
            TunnelLog::write(QStringLiteral("switch ignored: no other endpoint"));
            return;
        }
    }
    // "reasserting" goes out before any state changes, and "connected" follows once the switch is
    // recorded.
    report("reasserting");
    m_currentEntry = target;
    const int appIndex = platform::vpn::ServerGroups::appServerIndex(*servers, target);
    if (auto defaults = sharedDefaults(m_appGroup)) {
        // The index first: the app reads it once it sees the timestamp move.
        defaults->setInteger(QStringLiteral("activeServerIndex"), appIndex);
        defaults->setDouble(QStringLiteral("lastServerChangeTimestamp"),
                            platform::Clock::current().nowSeconds());
    }
    TunnelLog::write(
        QStringLiteral("switched to relay %1 (server %2)")
            .arg(servers->at(target).toObject().value(QStringLiteral("relay_address")).toString())
            .arg(appIndex));
    // Refreshes the heartbeat so the switch does not leave it stale until the next tick.
    beat();
    report("connected");
}
