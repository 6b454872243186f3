/*
 * Unit tests pin down how ServerModel reads and writes its JSON object, rejects bad input, derives
 * a flag and an upper-cased country name from its display name, compares values, and copies itself
 * with a new relay address. Values come either from JSON text parsed by the local json helper or
 * from a Connection built by named, and each test then checks the accessors. Data-driven tests
 * pair a _data slot that adds rows with a slot that QFETCHes the columns, and QtTest runs that
 * slot once per row. The only shared state touched is the global default locale, which
 * flagAndCountryName replaces and then restores.
 */
#include "models/ServerModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Invalid JSON or a non-object top level gives an empty object, so a typo in test text shows up as
// a failed comparison rather than a crash.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Only the four required fields are set and every optional is left absent, so flag and equality
// tests vary just the name or the one field they change.
ServerModel named(const QString& name)
{
    ServerModel::Connection c;
    c.name = name;
    c.relayAddress = QStringLiteral("127.0.3.1:8443");
    c.psk = QStringLiteral("ab");
    c.sni = QStringLiteral("relay.test");
    return ServerModel(std::move(c));
}

} // namespace

class TestServerModel : public QObject {
    Q_OBJECT
private slots:
    // Round trip: every known key is read into its accessor, and toJson must give back an object
    // equal to the input, so key names and types agree in both directions. The input has no
    // runtime fields, so ping, isAuto and rawJSON must come out at their defaults.
    void readsEveryKeyAndWritesTheSameObject()
    {
        const QJsonObject full = json(R"({"name":"🇳🇱 NETHERLANDS","relay_address":"127.0.3.1:8443","psk":"00ff",
            "sni":"relay.test","dns":"1.1.1.1","server_fingerprint":"AB:CD","num_connections":4,
            "min_live_connections":2,"tun_mtu":1380,"registration_psk":"ee11"})");
        // An empty result means the read failed, hence the QVERIFY before any access through ->.
        const auto server = ServerModel::fromJson(full);
        QVERIFY(server);
        QCOMPARE(server->name(), QStringLiteral("🇳🇱 NETHERLANDS"));
        QCOMPARE(server->relayAddress(), QStringLiteral("127.0.3.1:8443"));
        QCOMPARE(server->psk(), QStringLiteral("00ff"));
        QCOMPARE(server->sni(), QStringLiteral("relay.test"));
        QCOMPARE(server->dns(), QStringLiteral("1.1.1.1"));
        QCOMPARE(server->serverFingerprint(), QStringLiteral("AB:CD"));
        QCOMPARE(server->numConnections(), 4);
        QCOMPARE(server->minLiveConnections(), 2);
        QCOMPARE(server->tunMTU(), 1380);
        QCOMPARE(server->registrationPSK(), QStringLiteral("ee11"));
        QCOMPARE(server->ping(), 0);
        QVERIFY(!server->isAuto());
        QVERIFY(server->rawJSON().isEmpty());
        // QJsonObject equality ignores key order, so this checks keys and values, not byte layout.
        QCOMPARE(server->toJson(), full);
    }

    // Unknown keys, a "ping" key and nulls in optional places read as if absent; absent optionals are
    // not written back, not even as null.
    void readsMinimalObjectAndWritesOnlyWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("required only") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s"})");
        // ping, is_auto, id and raw_json look like runtime fields but must not be taken from
        // input: this row still expects ping 0, Auto off and an empty rawJSON.
        QTest::newRow("unknown keys and ping")
            << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s","ping":42,"is_auto":true,
                "id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","raw_json":"x","extra":{"a":1}})");
        QTest::newRow("null optionals")
            << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s","dns":null,"tun_mtu":null})");
    }
    void readsMinimalObjectAndWritesOnlyWhatIsThere()
    {
        QFETCH(QByteArray, input);
        const auto server = ServerModel::fromJson(QJsonDocument::fromJson(input).object());
        QVERIFY(server);
        QCOMPARE(server->ping(), 0);
        QVERIFY(!server->isAuto());
        QVERIFY(server->rawJSON().isEmpty());
        // dns and tunMTU are tested with !, so they must be absent, not merely empty.
        QVERIFY(!server->dns() && !server->tunMTU());
        // All three rows expect the same minimal object, so unknown keys, ping and nulls leave
        // nothing behind when written.
        QCOMPARE(server->toJson(), json(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s"})"));
    }

    // Each row breaks one rule: a required key is missing or null, a key uses another spelling, or
    // a present value has the wrong JSON type. A numeric string, a fractional count and a numeric
    // dns are not coerced.
    void rejectsMissingOrMistypedKeys_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("no sni") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p"})");
        QTest::newRow("null sni") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":null})");
        QTest::newRow("no name") << QByteArray(R"({"relay_address":"h:1","psk":"p","sni":"s"})");
        QTest::newRow("numeric psk") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":5,"sni":"s"})");
        QTest::newRow("camelCase key only")
            << QByteArray(R"({"name":"A","relayAddress":"h:1","psk":"p","sni":"s"})");
        QTest::newRow("string mtu") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s",
            "tun_mtu":"1400"})");
        QTest::newRow("fractional count") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s",
            "num_connections":2.5})");
        QTest::newRow("numeric dns") << QByteArray(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s",
            "dns":8})");
    }
    void rejectsMissingOrMistypedKeys()
    {
        QFETCH(QByteArray, input);
        QString error;
        // Whenever the result is empty the error text must be filled, so a caller can report why.
        QVERIFY(!ServerModel::fromJson(QJsonDocument::fromJson(input).object(), &error));
        QVERIFY(!error.isEmpty());
    }

    // Two reads of one object get distinct non-null ids yet compare equal, which shows the id
    // takes no part in ==.
    void everyReadGetsAFreshIdAndTheCopiesAreEqual()
    {
        const QJsonObject object = json(R"({"name":"A","relay_address":"h:1","psk":"p","sni":"s"})");
        const auto first = ServerModel::fromJson(object);
        const auto second = ServerModel::fromJson(object);
        QVERIFY(first && second);
        QVERIFY(first->id() != second->id());
        QVERIFY(!first->id().isNull());
        QVERIFY(*first == *second);
    }

    // The text before the first space is the flag and the rest, upper-cased, is the country. With
    // no space the whole name is both, so "Frankfurt" gives "Frankfurt" and "FRANKFURT". Only the
    // first space is consumed: two spaces leave " AMSTERDAM" with a leading space, and a trailing
    // space leaves an empty country.
    void flagAndCountryName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("country");
        QTest::newRow("flag and country") << QStringLiteral("🇳🇱 NETHERLANDS") << QStringLiteral("🇳🇱")
                                          << QStringLiteral("NETHERLANDS");
        QTest::newRow("several words") << QStringLiteral("🇺🇸 new york") << QStringLiteral("🇺🇸")
                                       << QStringLiteral("NEW YORK");
        QTest::newRow("no space") << QStringLiteral("Frankfurt") << QStringLiteral("Frankfurt")
                                  << QStringLiteral("FRANKFURT");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("two adjacent spaces") << QStringLiteral("🇳🇱  Amsterdam") << QStringLiteral("🇳🇱")
                                             << QStringLiteral(" AMSTERDAM");
        QTest::newRow("trailing space") << QStringLiteral("🇳🇱 ") << QStringLiteral("🇳🇱") << QString();
        // "ß" becomes "SS", one letter to two, so the country can be longer than the text it comes
        // from.
        QTest::newRow("full case mapping") << QStringLiteral("🇩🇪 straße") << QStringLiteral("🇩🇪")
                                           << QStringLiteral("STRASSE");
        // Upper-casing does not depend on the locale (no dotted capital I under a Turkish locale).
        QTest::newRow("locale independent") << QStringLiteral("x istanbul") << QStringLiteral("x")
                                            << QStringLiteral("ISTANBUL");
    }
    void flagAndCountryName()
    {
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QFETCH(QString, country);
        // The default locale is saved before a different one is installed, and it is put back at
        // the end so later tests see the original.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        const ServerModel server = named(name);
        QCOMPARE(server.flag(), flag);
        QCOMPARE(server.countryName(), country);
        QLocale::setDefault(previous);
    }

    // autoEntry must return the same object on every call, with the same address and id. It is
    // named Auto, its required fields are empty, and every optional is absent.
    void autoEntryIsStableAndShowsLightning()
    {
        const ServerModel& first = ServerModel::autoEntry();
        QCOMPARE(&first, &ServerModel::autoEntry());
        QCOMPARE(first.id(), ServerModel::autoEntry().id());
        QVERIFY(!first.id().isNull());
        QCOMPARE(first.name(), QStringLiteral("Auto"));
        QVERIFY(first.isAuto());
        QVERIFY(first.relayAddress().isEmpty() && first.psk().isEmpty() && first.sni().isEmpty());
        QVERIFY(!first.dns() && !first.serverFingerprint() && !first.numConnections() &&
                !first.minLiveConnections() && !first.tunMTU() && !first.registrationPSK());
        QCOMPARE(first.ping(), 0);
        QCOMPARE(first.flag(), QStringLiteral("⚡"));
        QCOMPARE(first.countryName(), QStringLiteral("AUTO"));

        // Whatever the name, an Auto value shows the lightning and "AUTO".
        ServerModel renamed = named(QStringLiteral("🇳🇱 NETHERLANDS"));
        renamed.setIsAuto(true);
        QCOMPARE(renamed.flag(), QStringLiteral("⚡"));
        QCOMPARE(renamed.countryName(), QStringLiteral("AUTO"));
    }

    // Equality covers name, relay address, psk, ping and the Auto flag. sni, dns, tunMTU,
    // registrationPSK, id and raw text are ignored.
    void equalityComparesNameRelayPskPingAndAutoOnly()
    {
        ServerModel::Connection c = named(QStringLiteral("🇳🇱 NETHERLANDS")).connection();
        const ServerModel base(QUuid::createUuid(), c, 10, false, {});

        ServerModel::Connection other = c;
        other.sni = QStringLiteral("other.test");
        other.dns = QStringLiteral("9.9.9.9");
        other.tunMTU = 1280;
        other.registrationPSK = QStringLiteral("ff");
        // This value differs from base in sni, dns, tunMTU, registrationPSK, id and raw text, yet
        // it must compare equal.
        QVERIFY(base == ServerModel(QUuid::createUuid(), other, 10, false, QStringLiteral("raw")));

        ServerModel pinged = base;
        pinged.setPing(999);
        QVERIFY(!(base == pinged));
        ServerModel autoCopy = base;
        autoCopy.setIsAuto(true);
        QVERIFY(!(base == autoCopy));
        ServerModel::Connection moved = c;
        moved.relayAddress = QStringLiteral("127.0.3.2:8443");
        // The id matches base, so only the changed relay address makes it unequal; the psk case
        // below works the same way.
        QVERIFY(!(base == ServerModel(base.id(), moved, 10, false, {})));
        ServerModel::Connection rekeyed = c;
        rekeyed.psk = QStringLiteral("cd");
        QVERIFY(!(base == ServerModel(base.id(), rekeyed, 10, false, {})));

        // Canonically equivalent texts are equal: "é" precomposed and "e" + combining acute.
        ServerModel::Connection composed = c;
        composed.name = QStringLiteral("x caf\u00e9");
        ServerModel::Connection decomposed = c;
        decomposed.name = QStringLiteral("x cafe\u0301");
        QVERIFY(ServerModel(composed) == ServerModel(decomposed));
    }

    // withRelayAddress returns a new value that keeps the id and the other connection fields and
    // changes only the address. Ping, Auto and raw text go back to their defaults, and the last
    // check shows the source keeps its old address.
    void relaySubstitutionKeepsIdAndResetsRuntimeFields()
    {
        ServerModel::Connection c = named(QStringLiteral("🇺🇸 USA")).connection();
        c.dns = QStringLiteral("1.1.1.1");
        c.tunMTU = 1400;
        const ServerModel source(QUuid::createUuid(), c, 57, true, QStringLiteral("raw"));
        const ServerModel copy = source.withRelayAddress(QStringLiteral("127.0.3.9:8445"));
        QCOMPARE(copy.id(), source.id());
        QCOMPARE(copy.relayAddress(), QStringLiteral("127.0.3.9:8445"));
        QCOMPARE(copy.ping(), 0);
        QVERIFY(!copy.isAuto());
        QVERIFY(copy.rawJSON().isEmpty());
        QCOMPARE(copy.name(), source.name());
        QCOMPARE(copy.psk(), source.psk());
        QCOMPARE(copy.sni(), source.sni());
        QCOMPARE(copy.dns(), source.dns());
        QCOMPARE(copy.tunMTU(), source.tunMTU());
        QCOMPARE(source.relayAddress(), QStringLiteral("127.0.3.1:8443"));
    }
};

// Creates a QCoreApplication rather than a GUI one; these model-only tests need no GUI.
QTEST_GUILESS_MAIN(TestServerModel)
#include "tst_server_model.moc"
