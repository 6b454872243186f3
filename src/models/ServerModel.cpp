/*
 * Holds a server endpoint as a copyable value, reads and writes its snake_case JSON form, derives
 * display text from its name and supplies one process-wide Auto entry. fromJson runs every key
 * through two readers that share one error string and stops at the first failure. Derived copies
 * are rebuilt from the connection fields and then given back their id.
 */
#include "models/ServerModel.h"

#include <QJsonValue>
#include <cmath>

ServerModel::ServerModel(Connection connection) : m_connection(std::move(connection)) {}

ServerModel::ServerModel(QUuid id, Connection connection, int ping, bool isAuto, QString rawJSON)
    : m_id(id), m_connection(std::move(connection)), m_ping(ping), m_isAuto(isAuto), m_rawJSON(std::move(rawJSON))
{
}

const ServerModel& ServerModel::autoEntry()
{
    // A function-local static set by a lambda runs once even with racing first callers, so
    // createUuid is called once and every caller sees the same id.
    static const ServerModel entry = [] {
        Connection c;
        c.name = QStringLiteral("Auto");
        return ServerModel(QUuid::createUuid(), std::move(c), 0, true, {});
    }();
    return entry;
}

namespace {

// A missing or null key succeeds untouched when optional and fails with a message when required;
// any present non-string fails, and out is written only when a string is read.
bool readText(const QJsonObject& o, const char* key, bool required, std::optional<QString>& out, QString& error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        if (required)
            error = QStringLiteral("missing key \"%1\"").arg(QLatin1String(key));
        return !required;
    }
    if (!v.isString()) {
        error = QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key));
        return false;
    }
    out = v.toString();
    return true;
}

// JSON numbers arrive as doubles, so a value passes only when it is a finite whole number no
// larger in magnitude than 2^53: 1500 passes, while 1500.5 and "1500" fail.
bool readInteger(const QJsonObject& o, const char* key, std::optional<qint64>& out, QString& error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    const double d = v.toDouble(NAN);
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.007199254740992e15) {
        error = QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key));
        return false;
    }
    out = qint64(d);
    return true;
}

} // namespace

std::optional<ServerModel> ServerModel::fromJson(const QJsonObject& o, QString* errorOut)
{
    Connection c;
    std::optional<QString> name, relay, psk, sni;
    QString error;
    // The && chain stops at the first failing key, so error names only that key; once ok holds,
    // all four required optionals were filled, which the dereferences below rely on.
    const bool ok = readText(o, "name", true, name, error) && readText(o, "relay_address", true, relay, error) &&
                    readText(o, "psk", true, psk, error) && readText(o, "sni", true, sni, error) &&
                    readText(o, "dns", false, c.dns, error) &&
                    readText(o, "server_fingerprint", false, c.serverFingerprint, error) &&
                    readInteger(o, "num_connections", c.numConnections, error) &&
                    readInteger(o, "min_live_connections", c.minLiveConnections, error) &&
                    readInteger(o, "tun_mtu", c.tunMTU, error) &&
                    readText(o, "registration_psk", false, c.registrationPSK, error);
    if (!ok) {
        if (errorOut)
            *errorOut = error;
        return std::nullopt;
    }
    c.name = *name;
    c.relayAddress = *relay;
    c.psk = *psk;
    c.sni = *sni;
    return ServerModel(std::move(c));
}

QJsonObject ServerModel::toJson() const
{
    QJsonObject o{{QStringLiteral("name"), name()},
                  {QStringLiteral("relay_address"), relayAddress()},
                  {QStringLiteral("psk"), psk()},
                  {QStringLiteral("sni"), sni()}};
    if (dns())
        o.insert(QStringLiteral("dns"), *dns());
    if (serverFingerprint())
        o.insert(QStringLiteral("server_fingerprint"), *serverFingerprint());
    if (numConnections())
        o.insert(QStringLiteral("num_connections"), *numConnections());
    if (minLiveConnections())
        o.insert(QStringLiteral("min_live_connections"), *minLiveConnections());
    if (tunMTU())
        o.insert(QStringLiteral("tun_mtu"), *tunMTU());
    if (registrationPSK())
        o.insert(QStringLiteral("registration_psk"), *registrationPSK());
    return o;
}

ServerModel ServerModel::withRelayAddress(const QString& relayAddress) const
{
    Connection c = m_connection;
    c.relayAddress = relayAddress;
    // The constructor draws a fresh id, so the old one is put back before returning.
    ServerModel copy(std::move(c));
    copy.setId(m_id);
    return copy;
}

QString ServerModel::flag() const
{
    if (m_isAuto)
        return QStringLiteral("⚡");
    const qsizetype space = name().indexOf(QLatin1Char(' '));
    // Example: "🇩🇪 Germany" gives "🇩🇪"; a name with no space is returned whole.
    return space < 0 ? name() : name().left(space);
}

QString ServerModel::countryName() const
{
    if (m_isAuto)
        return QStringLiteral("AUTO");
    // KeepEmptyParts keeps runs of spaces: "X  Paris" splits into X, empty and Paris, and gives "
    // PARIS". A one-word name comes back upper-cased whole.
    const QStringList pieces = name().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (pieces.size() < 2)
        return name().toUpper();
    return pieces.mid(1).join(QLatin1Char(' ')).toUpper();
}

bool operator==(const ServerModel& a, const ServerModel& b)
{
    const auto same = [](const QString& x, const QString& y) {
        // The exact comparison is tried first; otherwise both sides are put in Unicode composed
        // form, so an é stored as one code point equals e followed by a combining accent.
        return x == y || x.normalized(QString::NormalizationForm_C) == y.normalized(QString::NormalizationForm_C);
    };
    return same(a.name(), b.name()) && same(a.relayAddress(), b.relayAddress()) && same(a.psk(), b.psk()) &&
           a.ping() == b.ping() && a.isAuto() == b.isAuto();
}
