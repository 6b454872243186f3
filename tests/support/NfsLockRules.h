#pragma once

#include <QProcessEnvironment>

// The locking rules of an NFS client, applied to a test's processes by a preloaded library: an exclusive
// lock on a descriptor not opened for writing fails with EBADF, as it does on an NFS home folder.
namespace NfsLockRules {

// `environment` with the rules preloaded into the processes started with it.
QProcessEnvironment applied(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// Whether the rules apply to this process.
bool active();
// Runs this test program again under the rules unless they apply already; returns only when they do.
void reexecUnderRules(char** argv);

} // namespace NfsLockRules
