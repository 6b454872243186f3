#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <memory>
#include <vector>

// The real BraskVPN executable, started as a desktop session starts it: whatever the test runner
// ignores, the app gets the usual signal actions. killAll() (and the end of this object) kills and reaps
// every app it started that still runs.
class LaunchedApps {
public:
    LaunchedApps() = default;
    ~LaunchedApps() { killAll(); }
    LaunchedApps(const LaunchedApps&) = delete;
    LaunchedApps& operator=(const LaunchedApps&) = delete;

    static QString appPath();
    // nullptr when it did not start.
    QProcess* launch(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    void killAll();

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
