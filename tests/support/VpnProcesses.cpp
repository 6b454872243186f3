/*
 * Finds the VPN processes a test started by scanning /proc. Each numeric entry is kept only if the
 * file name of its first cmdline argument matches, its environ holds the exact VAR=value entry,
 * and its stat state is not zombie. killAll builds on findBy: it collects both executables, sends
 * SIGKILL, then polls isAlive every 10 ms for up to 5 s. ignoreSignalsInChild sets SIG_IGN in the
 * child before exec, and signalMask reads those masks back from /proc/<pid>/status.
 */
#include "VpnProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace VpnProcesses {

namespace {
// Any open failure, such as the process having exited or environ being unreadable, yields an empty
// array, which callers treat as no match.
QByteArray readProc(pid_t pid, const char* entry) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

bool isAlive(pid_t pid) {
    // A zombie still answers kill(pid, 0); it is gone for our purposes.
    const QByteArray stat = readProc(pid, "stat");
    // The command name in parentheses may itself contain ')' or spaces, so the last ')' is used
    // and the state letter is the byte two past it: in "42 (a) b) Z 1" that byte is 'Z'.
    const qsizetype close = stat.lastIndexOf(')');
    // An empty stat means the process is gone; a missing ')' leaves the process counted as alive.
    return !stat.isEmpty() && !(close > 0 && stat.mid(close + 2, 1) == "Z");
}

QList<pid_t> find(const QString& root, const QString& executableName) {
    return findBy("BRASKVPN_ROOT", root, executableName);
}

QList<pid_t> findBy(const char* variable, const QString& value, const QString& executableName) {
    QList<pid_t> found;
    // The whole environment entry must match, so "BRASKVPN_ROOT=/tmp/a" does not match a process
    // whose value is "/tmp/ab".
    const QByteArray wanted = QByteArray(variable) + '=' + QFile::encodeName(value);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        // Entries that are not numbers, such as "self", fail toInt and are skipped.
        if (!ok)
            continue;
        // cmdline is NUL-separated, so element 0 is the program path; an empty cmdline gives an
        // empty name.
        const QByteArray program = readProc(pid, "cmdline").split('\0').value(0);
        if (QFileInfo(QFile::decodeName(program)).fileName() != executableName)
            continue;
        // isAlive is checked last, so a zombie that still matches is left out.
        if (readProc(pid, "environ").split('\0').contains(wanted) && isAlive(pid))
            found.append(pid);
    }
    return found;
}

void killAll(const char* variable, const QString& value) {
    // Both lists are gathered before any signal is sent.
    QList<pid_t> pids = findBy(variable, value, QStringLiteral("braskvpn-vpnd")) +
                        findBy(variable, value, QStringLiteral("braskvpn-tunnel"));
    for (pid_t pid : std::as_const(pids))
        ::kill(pid, SIGKILL);
    // Teardown only: wait for the kernel to finish them so the next test starts clean.
    const QDeadlineTimer deadline(5000);
    // After the 5 s deadline the loop simply returns, even if some pid is still alive; nothing is
    // reported.
    while (!deadline.hasExpired() && std::any_of(pids.begin(), pids.end(), isAlive))
        QThread::msleep(10);
}

void ignoreSignalsInChild(QProcess& process, const QList<int>& signalNumbers) {
    // The list is captured by value because the modifier runs in the forked child, between fork
    // and exec.
    process.setChildProcessModifier([signalNumbers] {
        for (const int number : signalNumbers)
            ::signal(number, SIG_IGN);
    });
}

QList<int> signalMask(pid_t pid, const char* field) {
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : readProc(pid, "status").split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // The field is hex, and bit n-1 stands for signal n: a mask of 6 gives signals 2 and 3. A
        // missing field gives an empty list.
        const quint64 mask = line.mid(prefix.size()).trimmed().toULongLong(nullptr, 16);
        QList<int> numbers;
        for (int number = 1; number <= 64; ++number) {
            if (mask & (quint64(1) << (number - 1)))
                numbers.append(number);
        }
        return numbers;
    }
    return {};
}

} // namespace VpnProcesses
