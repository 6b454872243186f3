#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

class QProcess;

// The VPN service and tunnel extensions a test starts run detached from it. They are found by their
// executable name and the BRASKVPN_ROOT in their environment, so each test sees only its own.
namespace VpnProcesses {

QList<pid_t> find(const QString& root, const QString& executableName);
// SIGKILLs every braskvpn-vpnd / braskvpn-tunnel of `root` and waits (bounded) until they are gone.
void killAll(const QString& root);

// Makes `process` start with these signals ignored, as under nohup or as a script's background job.
void ignoreSignalsInChild(QProcess& process, const QList<int>& signalNumbers);
// The signals of a /proc/<pid>/status mask line: "SigIgn" (ignored), "SigBlk" (blocked), "SigCgt" (caught).
QList<int> signalMask(pid_t pid, const char* field);

} // namespace VpnProcesses

// Kills the test's VPN processes when it goes out of scope, also when the test fails half-way.
class VpnProcessGuard {
public:
    explicit VpnProcessGuard(QString root) : m_root(std::move(root)) {}
    ~VpnProcessGuard() { VpnProcesses::killAll(m_root); }
    VpnProcessGuard(const VpnProcessGuard&) = delete;
    VpnProcessGuard& operator=(const VpnProcessGuard&) = delete;

private:
    QString m_root;
};
