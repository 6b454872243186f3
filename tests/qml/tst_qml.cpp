// Runner of the QML tests: the module's import path, the test support singleton, a private data root and
// loopback relays of its own (the relay fixture, in this process); the web server's address answers nothing.
#include "LoopbackBlock.h"
#include "QmlTestSupport.h"
#include "RelayFixture.h"
#include "TestRoot.h"
#include "VpnProcesses.h"

#include "models/DotMatrixFont.h"
#include "platform/DefaultsWriter.h"
#include "platform/ads/AdOverlayPresenter.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(BraskVPNPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        LoopbackBlock block(79);
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (m_relays.addRelay(block.host(1)) && m_relays.addRelay(block.host(2)))
                break;
            m_relays.close();
            block.next();
        }
        m_root = std::make_unique<TestRoot>();
        m_root->writeDeployment(block.hostText(1), block.hostText(2),
                                {{QStringLiteral("web_server_host"), block.hostText(3) + QStringLiteral(":9443")}});
        m_support.setDeployment(m_root.get(), block.hostText(1), block.hostText(2));
        installDotMatrixFallback();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Qt 6.4 does not look in the module resources by default.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("BraskVPN.Testing", 1, 0, "TestSupport", &m_support);
    }
    void cleanupTestCase()
    {
        // A closed ad's countdown still runs out its second; let it end rather than leave its frame.
        if (!QTest::qWaitFor([] { return platform::ads::AdOverlayPresenter::instance().pendingCountdowns() == 0; }, 5000))
            qWarning("an ad's countdown was still running when the tests ended");
        // The scene's models start the VPN service of this root; it must not outlive the test.
        if (m_root)
            VpnProcesses::killAll(m_root->path());
        platform::DefaultsWriter::waitForAll();
        m_root.reset();
    }

private:
    RelayFixture m_relays;
    std::unique_ptr<TestRoot> m_root;
    QmlTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(qml, Setup)
#include "tst_qml.moc"
