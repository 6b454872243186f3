#pragma once

// Benchmarks that measure peak memory run each measurement in a fresh child process of their own binary.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <optional>

namespace bench {

// A "Vm…:" figure of this process in KiB, -1 when unknown.
inline qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Runs this program with `arguments` while this process's event loop keeps serving; the child's standard
// output, or nullopt when it was still running after `capSeconds` (it is killed then).
inline std::optional<QByteArray> runChild(const QStringList& arguments, const QProcessEnvironment& environment,
                                          int capSeconds)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QElapsedTimer wall;
    wall.start();
    while (child.state() != QProcess::NotRunning && wall.elapsed() < capSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    return child.readAllStandardOutput();
}

} // namespace bench
