#include "NfsLockRules.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace NfsLockRules {

namespace {
const QString kPreload = QStringLiteral("LD_PRELOAD");
const QString kSanitizerOptions = QStringLiteral("ASAN_OPTIONS");
// Under the address sanitizer its runtime would have to come first; the rules do not need it.
const QString kAnyLinkOrder = QStringLiteral("verify_asan_link_order=0");
} // namespace

QProcessEnvironment applied(QProcessEnvironment environment)
{
    const QString preload = environment.value(kPreload);
    environment.insert(kPreload, preload.isEmpty() ? QStringLiteral(BRASKVPN_NFS_LOCK_RULES)
                                                   : preload + QLatin1Char(':') + QStringLiteral(BRASKVPN_NFS_LOCK_RULES));
    const QString options = environment.value(kSanitizerOptions);
    environment.insert(kSanitizerOptions, options.isEmpty() ? kAnyLinkOrder : options + QLatin1Char(':') + kAnyLinkOrder);
    return environment;
}

bool active() { return ::dlsym(RTLD_DEFAULT, "braskvpn_nfs_lock_rules") != nullptr; }

void reexecUnderRules(char** argv)
{
    if (active())
        return;
    const QProcessEnvironment environment = applied();
    for (const QString& name : {kPreload, kSanitizerOptions})
        ::setenv(qPrintable(name), qPrintable(environment.value(name)), 1);
    ::execv("/proc/self/exe", argv);
    std::perror("cannot run the test again under the NFS locking rules");
    std::exit(1);
}

} // namespace NfsLockRules
