#pragma once

#include <QProcess>
#include <QString>

// Another process that holds an exclusive flock on a file until it is released (or this object goes),
// as a tunnel stuck in the middle of a settings write would.
class LockHolder {
public:
    explicit LockHolder(const QString& file);
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the lock was taken.
    bool holds() const { return m_held; }
    // Safe from any thread, once: the process ends, and with it the lock.
    void releaseFromAnyThread();
    void release();

private:
    QProcess m_process;
    qint64 m_pid = 0;
    bool m_held = false;
};
