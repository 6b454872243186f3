// The VPN profile as the controller keeps it in the real VPN service's store: first-launch creation,
// permission, damaged stores, foreign profiles, and a connect without the shared container.
// Relay host addresses of this file: 127.0.35.x (no traffic goes there).
#include "TestRoot.h"
#include "TunnelTestSupport.h"
#include "VpnProcesses.h"

#include "platform/AppGroupContainer.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/ProfileStore.h"
#include "platform/vpn/TunnelProviderManager.h"
#include "platform/vpn/VPNConnection.h"
#include "platform/vpn/VPNSystem.h"
#include "services/VPNManager.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using platform::vpn::VPNStatus;
using namespace TunnelTestSupport;

namespace {
// One bound for every wait in this file: the start-up, a connect reaching Connected, and tunnels
// ending.
constexpr int kTimeoutMs = 15000;

// Raw bytes for byte-for-byte comparison, which shows the store was not even rewritten with the
// same content; empty when there is no store.
QByteArray storeBytes() {
    QFile file(platform::vpn::ProfileStore::path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a stored profile described as "Other" and enabled, with the given on-demand state, rules
// and protocol; the tests use it both for the app's own profiles and for other profiles.
QJsonObject profile(const QString& identifier, const QJsonObject& protocol, bool onDemand,
                    const QJsonArray& rules) {
    return QJsonObject{{"identifier", identifier}, {"localizedDescription", "Other"},
                       {"enabled", true},          {"onDemandEnabled", onDemand},
                       {"onDemandRules", rules},   {"protocolConfiguration", protocol}};
}

// Identifiers of the stored profiles of the app's tunnel, in store order.
QStringList appProfileIds() {
    QStringList ids;
    // A store that cannot be read gives an empty list, so count checks fail instead of
    // dereferencing an empty optional.
    for (const QJsonValue& value : storedProfiles().value_or(QJsonArray())) {
        const QJsonObject protocol = value.toObject().value("protocolConfiguration").toObject();
        // Profiles are counted as the app's by provider bundle identifier only, whatever their
        // identifier or description.
        if (protocol.value("providerBundleIdentifier").toString() == platform::kTunnelBundleId)
            ids.append(value.toObject().value("identifier").toString());
    }
    return ids;
}

int runningTunnels(const TestRoot& root) {
    // Counts the tunnel processes that belong to this test's root, so helpers left by other roots
    // are not counted.
    return int(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-tunnel")).size());
}

ServerModel testServer() {
    return server(QStringLiteral("🇳🇱 NETHERLANDS"), QStringLiteral("127.0.35.1:8443"));
}
} // namespace

class TestVpnProfile : public QObject {
    Q_OBJECT

    static void startUp(VPNManager& vpn) {
        // wait() runs the event loop until startupFinished arrives, so the start-up load makes
        // progress while the test waits; it fails after kTimeoutMs.
        QSignalSpy finished(&vpn, &VPNManager::startupFinished);
        QVERIFY(finished.wait(kTimeoutMs));
    }

    // The start-up load and a connect, neither failing, up to the connected status.
    static void startUpAndConnect(VPNManager& vpn) {
        startUp(vpn);
        // A failed QVERIFY in this helper returns only from the helper, which is why callers check
        // QTest::currentTestFailed before going on.
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        // waitFor runs the event loop until the connect coroutine completes; the error text is
        // checked afterwards because a failed connect reports through lastErrorMessage.
        QCoro::waitFor(vpn.connect(testServer()));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
    }

private slots:
    // The VPN system is a process-wide singleton, so it is reset before each test to keep one
    // test's connections and profiles from reaching the next.
    void init() { platform::vpn::VPNSystem::instance().resetForTesting(); }

    void refusedPermissionFailsStartUp() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        qputenv("BRASKVPN_VPN_PERMISSION", "deny");
        // The scope guard unsets the variable even when a failed QVERIFY returns early, so a
        // denial cannot reach later tests.
        auto restore = qScopeGuard([] { qunsetenv("BRASKVPN_VPN_PERMISSION"); });
        VPNManager vpn;
        startUp(vpn);
        QCOMPARE(
            vpn.lastErrorMessageText(),
            QStringLiteral("Failed to initialize VPN: Permission to add the VPN configuration was denied"));
        QVERIFY(!vpn.manager());
        QCOMPARE(vpn.status(), VPNStatus::Disconnected);
        // An empty array, not an absent optional: a store exists after a refused start-up and
        // holds no profile.
        QCOMPARE(storedProfiles(), std::optional<QJsonArray>(QJsonArray()));

        // A connect asks again; once allowed, it creates the profile and observes its own progress.
        qunsetenv("BRASKVPN_VPN_PERMISSION");
        // Permission is asked again at this connect; with the variable gone it is granted, so the
        // connect creates the profile itself.
        QCoro::waitFor(vpn.connect(testServer()));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        QVERIFY(storedAppProfile());
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
    }

    // Loads of the profile that overlap before it exists: two connects after a refused start-up (a power
    // tap and a reward's connect), or a connect as the controller is made, beside its start-up load.
    void overlappingLoadsMakeOneProfile_data() {
        QTest::addColumn<bool>("refusedStartUp");
        QTest::newRow("two connects after a refused start-up") << true;
        QTest::newRow("a connect beside the start-up") << false;
    }
    void overlappingLoadsMakeOneProfile() {
        QFETCH(bool, refusedStartUp);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        if (refusedStartUp)
            qputenv("BRASKVPN_VPN_PERMISSION", "deny");
        auto restore = qScopeGuard([] { qunsetenv("BRASKVPN_VPN_PERMISSION"); });
        VPNManager vpn;
        // The spy is made before either wait in both rows, and 313 requires exactly one emission,
        // so overlapping connects must not start another start-up.
        QSignalSpy startedUp(&vpn, &VPNManager::startupFinished);
        if (refusedStartUp) {
            QVERIFY(startedUp.wait(kTimeoutMs));
            QVERIFY(!vpn.manager());
            qunsetenv("BRASKVPN_VPN_PERMISSION");
        }

        // The first connect is started but not awaited, so its profile load overlaps with the
        // second connect, or with the start-up load in the second row.
        QCoro::Task<> first = vpn.connect(testServer());
        if (refusedStartUp) {
            QCoro::Task<> second = vpn.connect(testServer());
            // The second task is awaited before the first, so the first one's completion does not
            // depend on the order in which it was started.
            QCoro::waitFor(std::move(second));
        }
        QCoro::waitFor(std::move(first));
        QTRY_COMPARE_WITH_TIMEOUT(startedUp.size(), 1, kTimeoutMs);
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        // Exactly one app profile means the overlapping loads did not each create one, and the
        // controller holds that same profile.
        QCOMPARE(appProfileIds().size(), 1);
        QCOMPARE(vpn.manager()->identifier(), appProfileIds().first());
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
        QCOMPARE(runningTunnels(root), 1);

        // The power button reaches the one tunnel there is.
        vpn.disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(runningTunnels(root), 0, kTimeoutMs);
        // Disconnecting also turns on-demand off in the stored profile, so the service does not
        // bring the tunnel back.
        QTRY_COMPARE_WITH_TIMEOUT(storedAppProfile()->value("onDemandEnabled").toBool(), false, kTimeoutMs);
    }

    // A store left with two profiles of the app, the second one's tunnel running with on-demand on and out
    // of the controller's reach: the next connect leaves one profile and one tunnel.
    void aConnectLeavesOneProfileOfTheApp() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        // The protocol that the app itself uses, built from VPNManager::providerConfiguration, so
        // both stored profiles count as the app's.
        const QJsonObject protocol{{"type", "tunnelProvider"},
                                   {"serverAddress", "BraskVPN"},
                                   {"providerBundleIdentifier", platform::kTunnelBundleId},
                                   {"providerConfiguration", QJsonObject::fromVariantMap(
                                                                 VPNManager::providerConfiguration())}};
        const QJsonArray connectRule{QJsonObject{{"action", "connect"}, {"interfaceTypeMatch", 0}}};
        const QString kept = QStringLiteral("55555555-5555-5555-5555-555555555555");
        const QString extra = QStringLiteral("66666666-6666-6666-6666-666666666666");
        // The foreign profile sits between the two app profiles, so 367 shows that removing the
        // extra profile keeps its position and content.
        const QJsonObject foreign =
            profile(QStringLiteral("77777777-7777-7777-7777-777777777777"),
                    QJsonObject{{"type", "tunnelProvider"}, {"providerBundleIdentifier", "com.example.Other.Tunnel"}},
                    true, connectRule);
        writeStore(QJsonDocument(QJsonObject{{"profiles", QJsonArray{profile(kept, protocol, true, connectRule),
                                                                     foreign,
                                                                     profile(extra, protocol, true, connectRule)}}})
                       .toJson());
        // The config file is written before the extra tunnel is started outside the controller,
        // since the tunnel reads it at start.
        VPNManager::writeConfig(testServer()).waitForFinished();
        auto& system = platform::vpn::VPNSystem::instance();
        // Loads the profiles directly and starts only the extra profile's tunnel, leaving a
        // running tunnel that the controller did not start.
        platform::vpn::TunnelProviderManager::loadAllFromPreferences(
            [extra](QList<std::shared_ptr<platform::vpn::TunnelProviderManager>> managers, auto) {
                for (const auto& manager : managers) {
                    if (manager->identifier() == extra)
                        manager->connection().startVPNTunnel([](auto) {});
                }
            });
        QTRY_COMPARE_WITH_TIMEOUT(system.connection(extra).status(), VPNStatus::Connected, kTimeoutMs);

        VPNManager vpn;
        startUp(vpn);
        // The controller takes the first app profile in store order; it reports Disconnected
        // because the kept profile's own connection is not running, even though the extra one's
        // tunnel is.
        QCOMPARE(vpn.manager()->identifier(), kept);
        QCOMPARE(vpn.status(), VPNStatus::Disconnected);

        QCoro::waitFor(vpn.connect(testServer()));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        // After the connect only the kept profile remains of the app's two, and the store holds it
        // and the untouched foreign profile.
        QCOMPARE(appProfileIds(), QStringList{kept});
        QCOMPARE(storedProfiles()->size(), 2);
        QCOMPARE(storedProfiles()->at(1).toObject(), foreign);
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
        // One tunnel means the extra profile's tunnel was ended along with its profile.
        QCOMPARE(runningTunnels(root), 1);

        vpn.disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(runningTunnels(root), 0, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Disconnected, kTimeoutMs);
    }

    // The runtime root is too deep for a socket address to name the service's socket.
    void connectsUnderALongRoot() {
        TestRoot root(200);
        // The length is checked so that the test cannot pass with a root that is shorter than
        // intended.
        QCOMPARE(root.path().size(), 200);
        VpnProcessGuard processes(root.path());
        VPNManager vpn;
        startUpAndConnect(vpn);
        if (QTest::currentTestFailed())
            return;
        vpn.disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Disconnected, kTimeoutMs);
    }

    void damagedStoreIsAnErrorAndIsKept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");
        QTest::newRow("not JSON") << QByteArray("{\"profiles\": [")
                                  << QStringLiteral("The VPN configuration store is damaged");
        QTest::newRow("profiles not a list")
            << QByteArray("{\"profiles\": {}}") << QStringLiteral("The VPN configuration store is damaged");
        // A profile with no identifier and two profiles that share one are reported with the same
        // "damaged profile" description.
        QTest::newRow("profile without identifier")
            << QByteArray("{\"profiles\": [{\"enabled\": true}]}")
            << QStringLiteral("The VPN configuration store holds a damaged profile");
        QTest::newRow("duplicate identifiers")
            << QByteArray("{\"profiles\": [{\"identifier\": \"a\"}, {\"identifier\": \"a\"}]}")
            << QStringLiteral("The VPN configuration store holds a damaged profile");
        // An action given as a number instead of text is a rule that cannot be read, named with
        // the profile's identifier.
        QTest::newRow("malformed rule")
            << QByteArray("{\"profiles\": [{\"identifier\": \"a\", \"onDemandRules\": [{\"action\": 7}]}]}")
            << QStringLiteral(
                   "The VPN configuration store is unreadable: profile a has a malformed on-demand rule");
    }
    void damagedStoreIsAnErrorAndIsKept() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        writeStore(bytes);
        VPNManager vpn;
        startUp(vpn);
        // startsWith leaves room for any detail after the description; the same description comes
        // back prefixed by "Connect failed: " at 421.
        QVERIFY2(
            vpn.lastErrorMessageText().startsWith(QStringLiteral("Failed to initialize VPN: ") + description),
            qPrintable(vpn.lastErrorMessageText()));
        QVERIFY(!vpn.manager());

        QCoro::waitFor(vpn.connect(testServer()));
        QVERIFY2(vpn.lastErrorMessageText().startsWith(QStringLiteral("Connect failed: ") + description),
                 qPrintable(vpn.lastErrorMessageText()));
        // The damaged store is kept exactly as it was, never repaired or replaced, and no tunnel
        // is started from it.
        QCOMPARE(storeBytes(), bytes);
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-tunnel")).size(), 0);
    }

    void foreignProfilesAreNeverChanged() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        const QJsonObject otherProvider =
            profile(QStringLiteral("11111111-1111-1111-1111-111111111111"),
                    QJsonObject{{"type", "tunnelProvider"},
                                {"serverAddress", "elsewhere"},
                                {"providerBundleIdentifier", "com.example.Other.Tunnel"},
                                {"providerConfiguration", QJsonObject{{"x", 1}}}},
                    true, QJsonArray{QJsonObject{{"action", "disconnect"}, {"interfaceTypeMatch", 2}}});
        // A profile of another kind with no rules, which the controller must leave byte-equal as
        // well.
        const QJsonObject otherKind =
            profile(QStringLiteral("22222222-2222-2222-2222-222222222222"),
                    QJsonObject{{"type", "ikev2"}, {"remoteIdentifier", "vpn.example.org"}}, false, {});
        // Ours, left by an older version with two rules and a key this version does not know.
        QJsonObject ours = profile(QStringLiteral("33333333-3333-3333-3333-333333333333"),
                                   QJsonObject{{"type", "tunnelProvider"},
                                               {"serverAddress", "old"},
                                               {"providerBundleIdentifier", platform::kTunnelBundleId},
                                               {"providerConfiguration", QJsonObject()}},
                                   false,
                                   QJsonArray{QJsonObject{{"action", "connect"}, {"interfaceTypeMatch", 2}},
                                              QJsonObject{{"action", "ignore"}, {"interfaceTypeMatch", 3}}});
        // A key unknown to the controller, which 474 requires to be kept when the profile is
        // updated.
        ours.insert("includeAllNetworks", true);
        writeStore(
            QJsonDocument(QJsonObject{{"profiles", QJsonArray{otherProvider, otherKind, ours}}}).toJson());
        const QByteArray before = storeBytes();

        VPNManager vpn;
        startUp(vpn);
        QVERIFY(!vpn.hasLastErrorMessage());
        QCOMPARE(vpn.manager()->identifier(), ours.value("identifier").toString());
        QCOMPARE(storeBytes(), before); // found, not saved

        QCoro::waitFor(vpn.connect(testServer()));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
        // After the connect the two foreign profiles are unchanged and in place, while the app's
        // profile gets one connect rule in place of both old rules, on-demand on, and the app's
        // name.
        const QJsonArray after = *storedProfiles();
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.at(0).toObject(), otherProvider);
        QCOMPARE(after.at(1).toObject(), otherKind);
        const QJsonObject updated = after.at(2).toObject();
        QCOMPARE(updated.value("onDemandRules").toArray(),
                 (QJsonArray{QJsonObject{{"action", "connect"}, {"interfaceTypeMatch", 0}}}));
        QCOMPARE(updated.value("onDemandEnabled").toBool(), true);
        QCOMPARE(updated.value("localizedDescription").toString(), QStringLiteral("BraskVPN"));
        QCOMPARE(updated.value("protocolConfiguration").toObject().value("serverAddress").toString(),
                 QStringLiteral("BraskVPN"));
        QCOMPARE(updated.value("includeAllNetworks"), QJsonValue(true));
    }

    // The service hands the whole store over its socket: a store near its own limit must still pass.
    void largeStoreStillConnects() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        // A blob of three quarters of the store limit (with an integer division, so a limit of
        // 1000 gives 750 'p' characters) plus the profile's own keys, which keeps the store under
        // its limit and close to it.
        const QString padding(int(platform::vpn::ProfileStore::kMaxStoreBytes * 3 / 4), QLatin1Char('p'));
        const QJsonObject large =
            profile(QStringLiteral("44444444-4444-4444-4444-444444444444"),
                    QJsonObject{{"type", "tunnelProvider"},
                                {"providerBundleIdentifier", "com.example.Other.Tunnel"},
                                {"providerConfiguration", QJsonObject{{"blob", padding}}}},
                    false, {});
        writeStore(QJsonDocument(QJsonObject{{"profiles", QJsonArray{large}}}).toJson());

        VPNManager vpn;
        startUpAndConnect(vpn);
        if (QTest::currentTestFailed())
            return;
        // The large foreign profile is still equal as JSON after the app's profile is written next
        // to it.
        QCOMPARE(storedProfiles()->at(0).toObject(), large);
    }

    void connectWithoutContainerTouchesNothing() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        VPNManager vpn;
        startUp(vpn);
        QVERIFY(vpn.manager());
        auto defaults = platform::UserDefaults::suite(platform::kAppGroup);
        // A value written before the container is blocked, so 516 can show that the failed connect
        // wrote no default.
        QVERIFY(defaults->setString(QStringLiteral("selectedServerName"), QStringLiteral("before")));
        const QByteArray before = storeBytes();
        // The containers' parent is a plain file: no container can exist.
        QVERIFY(QDir(root.path() + QStringLiteral("/data/AppGroups")).removeRecursively());
        QFile blocker(root.path() + QStringLiteral("/data/AppGroups"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QCoro::waitFor(vpn.connect(testServer()));
        // The exact message, and then unchanged store bytes, the unchanged default and no tunnel,
        // show that the connect failed before it changed anything.
        QCOMPARE(vpn.lastErrorMessageText(),
                 QStringLiteral("Connect failed: Cannot access shared container"));
        QCOMPARE(storeBytes(), before);
        QCOMPARE(defaults->stringForKey(QStringLiteral("selectedServerName")),
                 std::optional<QString>(QStringLiteral("before")));
        QCOMPARE(vpn.status(), VPNStatus::Disconnected);
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-tunnel")).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestVpnProfile)
#include "tst_vpn_profile.moc"
