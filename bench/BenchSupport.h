#pragma once

// Helpers of the benchmarks that measure peak memory: each measurement runs in a fresh child process of
// the benchmark's own binary.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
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

// Takes "`name` value" out of `arguments`; `fallback` when it is not there.
inline int takeOption(QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return fallback;
    const int value = arguments.value(at + 1).toInt();
    arguments.remove(at, 2);
    return value;
}

} // namespace bench
