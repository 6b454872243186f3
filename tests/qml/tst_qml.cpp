// Runner of the QML tests: the module's import path, the test support singleton and a private data root
// whose relays and web server are loopback addresses nobody serves.
#include "QmlTestSupport.h"
#include "TestRoot.h"
#include "VpnProcesses.h"

#include "models/DotMatrixFont.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(BraskVPNPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        m_root = std::make_unique<TestRoot>();
        m_root->writeDeployment(QStringLiteral("127.0.79.1"), QStringLiteral("127.0.79.2"),
                                {{QStringLiteral("web_server_host"), QStringLiteral("127.0.79.1:9443")}});
        installDotMatrixFallback();
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        // Qt 6.4 does not look in the module resources by default.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("BraskVPN.Testing", 1, 0, "TestSupport", &m_support);
    }
    void cleanupTestCase() {
        // The scene's models start the VPN service of this root; it must not outlive the test.
        if (m_root)
            VpnProcesses::killAll(m_root->path());
        m_root.reset();
    }

private:
    std::unique_ptr<TestRoot> m_root;
    QmlTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(qml, Setup)
#include "tst_qml.moc"
