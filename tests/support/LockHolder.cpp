#include "LockHolder.h"

#include <csignal>

LockHolder::LockHolder(const QString& file)
{
    QString dir = qEnvironmentVariable("BRASKVPN_BINARY_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(BRASKVPN_BINARY_DIR);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(dir + QStringLiteral("/tests/helpers/braskvpn_defaults_peer"), {QStringLiteral("hold-lock"), file});
    m_pid = m_process.processId();
    while (!m_held && m_process.waitForReadyRead(30000))
        m_held = m_process.readAll().contains("held");
}

void LockHolder::releaseFromAnyThread()
{
    // Killed rather than told: QProcess belongs to the thread that made it; the kill is safe anywhere,
    // and the pid stays this child's until release() reaps it.
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGKILL);
}

void LockHolder::release()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}
