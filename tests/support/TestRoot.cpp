/*
 * Points BRASKVPN_ROOT at a fresh temporary folder for one test's lifetime, saves the previous
 * values so they can be put back, and writes a deployment file into the root.
 */
#include "TestRoot.h"

#include "platform/DefaultsWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

TestRoot::TestRoot() : TestRoot(0) {}

TestRoot::TestRoot(int pathLength)
{
    // The subfolder name fills out the length: a 20-character temporary path and pathLength 30
    // give padding 30-20-1=9 (one for the slash), so 20+1+9=30; any length that is too short keeps
    // the temporary folder itself.
    const int padding = pathLength - int(m_dir.path().size()) - 1;
    setUp(padding > 0 ? QString(padding, QLatin1Char('r')) : QString());
}

TestRoot::TestRoot(const QString& folderName)
{
    setUp(folderName);
}

void TestRoot::setUp(const QString& folderName)
{
    QVERIFY2(m_dir.isValid(), "cannot create a temporary root");
    m_path = m_dir.path();
    if (!folderName.isEmpty()) {
        m_path += QLatin1Char('/') + folderName;
        QVERIFY(QDir().mkpath(m_path));
    }
    // Whether the variable is set is saved apart from its value, so one that was set to an empty
    // value is restored rather than removed.
    m_hadRoot = qEnvironmentVariableIsSet("BRASKVPN_ROOT");
    m_previousRoot = qgetenv("BRASKVPN_ROOT");
    m_hadDeployment = qEnvironmentVariableIsSet("BRASKVPN_DEPLOYMENT");
    m_previousDeployment = qgetenv("BRASKVPN_DEPLOYMENT");
    qputenv("BRASKVPN_ROOT", QFile::encodeName(m_path));
    qunsetenv("BRASKVPN_DEPLOYMENT");
}

TestRoot::~TestRoot()
{
    // Queued defaults writes land in this root, not in one that is already gone.
    platform::DefaultsWriter::waitForAll();
    if (m_hadRoot)
        qputenv("BRASKVPN_ROOT", m_previousRoot);
    else
        qunsetenv("BRASKVPN_ROOT");
    if (m_hadDeployment)
        qputenv("BRASKVPN_DEPLOYMENT", m_previousDeployment);
}

void TestRoot::writeDeployment(const QString& relayHostA, const QString& relayHostB, const QJsonObject& overrides)
{
    QFile demo(QStringLiteral(BRASKVPN_DEMO_DEPLOYMENT));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QJsonObject deployment = QJsonDocument::fromJson(demo.readAll()).object();
    deployment.insert(QStringLiteral("relay_host_a"), relayHostA);
    deployment.insert(QStringLiteral("relay_host_b"), relayHostB);
    // These are inserted after the relay hosts, so an override can replace them too.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        deployment.insert(it.key(), it.value());
    QVERIFY(QDir().mkpath(m_path + QStringLiteral("/config")));
    QFile out(m_path + QStringLiteral("/config/deployment.json"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(deployment).toJson());
}
