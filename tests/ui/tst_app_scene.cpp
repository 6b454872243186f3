/*
 * Tests how BraskVPNApp makes its models and how it links them. Each test writes a deployment
 * under a TestRoot that points at loopback addresses. It also guards the VPN processes started
 * under that root, so they are killed when the test leaves scope. The first test wraps the default
 * factories in counting lambdas. The second serves a version policy from a local VersionServer and
 * checks that the ad model reacts to the update check whichever was made first.
 */
#include "BraskVPNApp.h"
#include "TestRoot.h"
#include "VersionServer.h"
#include "VpnProcesses.h"

#include <QCoro/QCoroTask>
#include <QtTest>

// The scene makes each of its four models on first use, once, and owns them.
class TestAppScene : public QObject {
    Q_OBJECT
private slots:
    void modelsAreMadeOnceOnFirstUse()
    {
        TestRoot root;
        // Declared after root, so the guard is destroyed first and kills the processes before
        // root's destructor runs.
        VpnProcessGuard processes(root.path());
        root.writeDeployment(QStringLiteral("127.0.78.1"), QStringLiteral("127.0.78.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.78.1:9443")}});
        // Index i counts calls of the i-th factory, in the order the Factories braces list them.
        int made[4] = {0, 0, 0, 0};
        const BraskVPNApp::Factories defaults = BraskVPNApp::defaultFactories();
        BraskVPNApp::Factories counting{
            [&] {
                ++made[0];
                return defaults.viewModel();
            },
            [&] {
                ++made[1];
                return defaults.settingsViewModel();
            },
            [&] {
                ++made[2];
                return defaults.adMenuViewModel();
            },
            [&] {
                ++made[3];
                return defaults.updateChecker();
            },
        };
        BraskVPNApp scene(counting);
        // Constructing the scene must call no factory.
        QCOMPARE(made[0] + made[1] + made[2] + made[3], 0);

        QObject* home = scene.viewModel();
        QObject* settings = scene.settingsViewModel();
        QObject* ads = scene.adMenuViewModel();
        QObject* updates = scene.updateChecker();
        // Repeated reads, through both the getters and the QML properties, must keep returning the
        // first objects.
        for (int round = 0; round < 3; ++round) {
            QCOMPARE(scene.viewModel(), home);
            QCOMPARE(scene.settingsViewModel(), settings);
            QCOMPARE(scene.adMenuViewModel(), ads);
            QCOMPARE(scene.updateChecker(), updates);
            // QML reads the same objects through the properties.
            QCOMPARE(scene.property("viewModel").value<QObject*>(), home);
            QCOMPARE(scene.property("updateChecker").value<QObject*>(), updates);
        }
        for (int n : made)
            QCOMPARE(n, 1);
        // Each model is parented to the scene, so the scene deletes it.
        QCOMPARE(home->parent(), &scene);
        QCOMPARE(updates->parent(), &scene);
    }

    // The ad flow learns that the update gate is up, whichever of the two the scene made first.
    void theAdFlowFollowsTheUpdateGate_data()
    {
        QTest::addColumn<bool>("adFlowFirst");
        QTest::newRow("ad flow first") << true;
        QTest::newRow("update check first") << false;
    }
    void theAdFlowFollowsTheUpdateGate()
    {
        QFETCH(bool, adFlowFirst);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        VersionServer server;
        // The served policy names version 99.0; the test expects the check below to report an
        // update as required.
        server.body = VersionServer::policy(QStringLiteral("99.0"));
        root.writeDeployment(QStringLiteral("127.0.78.3"), QStringLiteral("127.0.78.4"),
                             {{QStringLiteral("web_server_host"), server.hostAndPort()},
                              {QStringLiteral("extra_ca_file"), VersionServer::fixture(QStringLiteral("test-ca.pem"))}});
        BraskVPNApp scene;
        // With adFlowFirst the ad model exists before the checker; otherwise the getter below
        // creates it afterwards.
        if (adFlowFirst)
            scene.adMenuViewModel();
        UpdateChecker* checker = scene.updateChecker();
        AdMenuViewModel* ads = scene.adMenuViewModel();
        // No check has run yet, so the gate is down.
        QVERIFY(!ads->updateGateShown());

        // waitFor runs an event loop until the coroutine finishes the HTTP check against the local
        // server.
        QCoro::waitFor(checker->checkForUpdate());
        QVERIFY(checker->updateRequired());
        QVERIFY(ads->updateGateShown());
    }
};

QTEST_MAIN(TestAppScene)
#include "tst_app_scene.moc"
