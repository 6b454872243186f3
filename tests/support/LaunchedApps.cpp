/*
 * Starts the app binary from the build tree and owns each QProcess that started, so killAll can
 * kill and reap it; a process that fails to start is dropped on return.
 */
#include "LaunchedApps.h"

#include <csignal>

namespace {
constexpr int kStartTimeoutMs = 30000;
}

QString LaunchedApps::appPath()
{
    return qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/src/app/BraskVPN");
}

QProcess* LaunchedApps::launch(const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(appPath());
    process->setProcessEnvironment(environment);
    // Runs in the child before exec: ignored dispositions survive exec, so these three go back to
    // default.
    process->setChildProcessModifier([] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    });
    process->start();
    if (!process->waitForStarted(kStartTimeoutMs))
        return nullptr;
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

void LaunchedApps::killAll()
{
    for (auto& process : m_processes) {
        process->kill();
        process->waitForFinished(5000);
    }
    m_processes.clear();
}
