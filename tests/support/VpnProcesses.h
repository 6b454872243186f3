#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

class QProcess;

// The VPN service and tunnel extensions a test starts run detached from it. They are found by their
// executable name and the BRASKVPN_ROOT in their environment (or another variable a test sets for
// them alone, such as its own XDG_RUNTIME_DIR), so each test sees only its own.
namespace VpnProcesses {

QList<pid_t> find(const QString& root, const QString& executableName);
QList<pid_t> findBy(const char* variable, const QString& value, const QString& executableName);
// SIGKILLs every braskvpn-vpnd / braskvpn-tunnel whose `variable` is `value` and waits (bounded) until
// they are gone.
void killAll(const char* variable, const QString& value);
inline void killAll(const QString& root) { killAll("BRASKVPN_ROOT", root); }
// Running (a zombie counts as gone).
bool isAlive(pid_t pid);

// Makes `process` start with these signals ignored, as under nohup or as a script's background job.
void ignoreSignalsInChild(QProcess& process, const QList<int>& signalNumbers);
// The signals of a /proc/<pid>/status mask line: "SigIgn" (ignored), "SigBlk" (blocked), "SigCgt" (caught).
QList<int> signalMask(pid_t pid, const char* field);

} // namespace VpnProcesses

// Kills the test's VPN processes when it goes out of scope, also when the test fails half-way.
class VpnProcessGuard {
public:
    explicit VpnProcessGuard(QString root) : VpnProcessGuard("BRASKVPN_ROOT", std::move(root)) {}
    VpnProcessGuard(const char* variable, QString value) : m_variable(variable), m_value(std::move(value)) {}
    ~VpnProcessGuard() { VpnProcesses::killAll(m_variable, m_value); }
    VpnProcessGuard(const VpnProcessGuard&) = delete;
    VpnProcessGuard& operator=(const VpnProcessGuard&) = delete;

private:
    const char* m_variable;
    QString m_value;
};
