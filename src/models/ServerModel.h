#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

// One VPN server endpoint: what the list shows, what the user selects and what becomes the tunnel's
// configuration. A plain value, copied freely. The connection fields (name to registrationPSK) are set
// when a value is constructed; changing an endpoint means constructing a new value.
class ServerModel {
    Q_GADGET
    Q_PROPERTY(QString id READ idString CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString relayAddress READ relayAddress CONSTANT)
    Q_PROPERTY(int ping READ ping CONSTANT)
    Q_PROPERTY(bool isAuto READ isAuto CONSTANT)
    Q_PROPERTY(QString flag READ flag CONSTANT)
    Q_PROPERTY(QString countryName READ countryName CONSTANT)

public:
    struct Connection {
        QString name;
        QString relayAddress;
        QString psk;
        QString sni;
        std::optional<QString> dns;
        std::optional<QString> serverFingerprint;
        std::optional<qint64> numConnections;
        std::optional<qint64> minLiveConnections;
        std::optional<qint64> tunMTU;
        std::optional<QString> registrationPSK;
    };

    // An empty value (no name); only useful as a placeholder.
    ServerModel() = default;
    // From the connection fields alone: fresh id, ping 0, not Auto, empty rawJSON.
    explicit ServerModel(Connection connection);
    ServerModel(QUuid id, Connection connection, int ping, bool isAuto, QString rawJSON);

    // The Auto entry: built once per process, so its id is stable for the life of the process.
    static const ServerModel& autoEntry();

    // Reads the JSON form (snake_case keys). Unknown keys are ignored; a missing or mistyped required
    // key, or a mistyped optional one, makes the object unreadable (nullopt, with the reason in `error`).
    static std::optional<ServerModel> fromJson(const QJsonObject& object, QString* error = nullptr);
    // Writes the ten keyed fields; absent optionals are left out. id, ping, isAuto and rawJSON never are.
    QJsonObject toJson() const;

    // A copy with another endpoint that keeps this server's id (ping 0, not Auto, empty rawJSON).
    ServerModel withRelayAddress(const QString& relayAddress) const;

    QUuid id() const { return m_id; }
    QString idString() const { return m_id.toString(QUuid::WithoutBraces); }
    void setId(const QUuid& id) { m_id = id; }
    const QString& name() const { return m_connection.name; }
    const QString& relayAddress() const { return m_connection.relayAddress; }
    const QString& psk() const { return m_connection.psk; }
    const QString& sni() const { return m_connection.sni; }
    const std::optional<QString>& dns() const { return m_connection.dns; }
    const std::optional<QString>& serverFingerprint() const { return m_connection.serverFingerprint; }
    std::optional<qint64> numConnections() const { return m_connection.numConnections; }
    std::optional<qint64> minLiveConnections() const { return m_connection.minLiveConnections; }
    std::optional<qint64> tunMTU() const { return m_connection.tunMTU; }
    const std::optional<QString>& registrationPSK() const { return m_connection.registrationPSK; }
    const Connection& connection() const { return m_connection; }

    int ping() const { return m_ping; }
    void setPing(int ping) { m_ping = ping; }
    bool isAuto() const { return m_isAuto; }
    void setIsAuto(bool isAuto) { m_isAuto = isAuto; }
    const QString& rawJSON() const { return m_rawJSON; }
    void setRawJSON(const QString& raw) { m_rawJSON = raw; }

    // "⚡" for Auto; otherwise the part of the name before its first space (the flag emoji).
    QString flag() const;
    // "AUTO" for Auto; otherwise the name after its first word, upper-cased.
    QString countryName() const;

    // Equal when name, relayAddress, psk, ping and isAuto are equal; id and the rest are not compared.
    friend bool operator==(const ServerModel& a, const ServerModel& b);

private:
    QUuid m_id = QUuid::createUuid();
    Connection m_connection;
    int m_ping = 0;
    bool m_isAuto = false;
    QString m_rawJSON;
};

Q_DECLARE_METATYPE(ServerModel)
