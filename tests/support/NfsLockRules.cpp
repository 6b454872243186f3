/*
 * Wraps Preload with the NFS rules library, and tells whether that library is loaded by looking up
 * its exported symbol in this process.
 */
#include "NfsLockRules.h"

#include "Preload.h"

#include <cstdlib>
#include <dlfcn.h>

namespace NfsLockRules {

QProcessEnvironment applied(QProcessEnvironment environment)
{
    return Preload::applied(QStringLiteral(BRASKVPN_NFS_LOCK_RULES), std::move(environment));
}

bool active() { return ::dlsym(RTLD_DEFAULT, "braskvpn_nfs_lock_rules") != nullptr; }

void reexecUnderRules(char** argv)
{
    if (active())
        return;
    Preload::reexec(argv, applied(), {}, "cannot run the test again under the NFS locking rules");
    // Reached only when execv failed.
    std::exit(1);
}

} // namespace NfsLockRules
