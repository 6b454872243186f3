#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// The stand-in packet tunnel. It reads what the app handed it (provider configuration, config.json,
// servers.json), reports itself up on stdout ("connected", "reasserting") to the VPN service and keeps
// the heartbeat "tunnelActiveTimestamp" fresh in the shared defaults. It carries no traffic.
class PacketTunnelProvider : public QObject {
    Q_OBJECT
public:
    // Heartbeat period: well inside the 60 s after which the app counts the tunnel as gone.
    static constexpr int kHeartbeatMs = 5000;

    // Validates the provider configuration and config.json and brings the tunnel up. False (with the
    // reason in the tunnel log) when it cannot start; the process then exits and the tunnel is down.
    bool startTunnel(const QByteArray& providerConfigurationJson);
    // A stop asked for by the VPN service: clears the heartbeat and records when the tunnel stopped.
    void stopTunnel();
    // Test command: moves to another server of servers.json and tells the app which one.
    void switchServer();

    // A plain file name in the container: no directory part, not "." or "..".
    static bool isPlainFileName(const QString& name);
    // The reason config.json cannot be used, or nullopt when it is well-formed.
    static std::optional<QString> configProblem(const QJsonObject& config);

private:
    void beat();
    // "dns <raw>, kill switch on|off, direct routing on|off" from the shared defaults, for the log.
    QString userSettings() const;
    std::optional<QJsonArray> readServers(QString* reason) const;

    QString m_container;
    QString m_appGroup;
    QJsonObject m_config;
    int m_currentEntry = -1; // index into servers.json of the endpoint in use, -1 when not listed
    QTimer m_heartbeat;
};
