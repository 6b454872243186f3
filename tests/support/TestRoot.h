#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

// Gives one test its own BRASKVPN_ROOT (a fresh temporary folder) and, optionally, a deployment file
// whose relay hosts are the test's own loopback addresses. Restores the environment when destroyed.
class TestRoot {
public:
    TestRoot();
    // A root whose path is `pathLength` characters long (a folder of that length inside the temporary one).
    explicit TestRoot(int pathLength);
    // A root in a folder of this name inside the temporary one (a name may hold any byte but '/').
    explicit TestRoot(const QString& folderName);
    ~TestRoot();
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    QString path() const { return m_path; }
    // Writes <root>/config/deployment.json: the demo deployment with the given relay hosts and any
    // further keys of `overrides` replacing the demo's.
    void writeDeployment(const QString& relayHostA, const QString& relayHostB,
                         const QJsonObject& overrides = {});

private:
    // The root is the temporary folder itself, or a folder of this name in it.
    void setUp(const QString& folderName);

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_previousRoot;
    QByteArray m_previousDeployment;
    bool m_hadRoot = false;
    bool m_hadDeployment = false;
};
