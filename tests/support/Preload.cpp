/*
 * Builds environments that preload a library, and reruns the current test program with such an
 * environment so the library loads into it too.
 */
#include "Preload.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Preload {

namespace {
const QString kPreload = QStringLiteral("LD_PRELOAD");
const QString kSanitizerOptions = QStringLiteral("ASAN_OPTIONS");
// Under the address sanitizer its runtime would have to come first; the preloaded rules do not need it.
const QString kAnyLinkOrder = QStringLiteral("verify_asan_link_order=0");

// Keeps earlier entries: an LD_PRELOAD of "a.so" becomes "a.so:<library>", and an empty or unset
// one becomes just the library.
void append(QProcessEnvironment& environment, const QString& name, const QString& value, QChar separator)
{
    const QString before = environment.value(name);
    environment.insert(name, before.isEmpty() ? value : before + separator + value);
}
} // namespace

QProcessEnvironment applied(const QString& library, QProcessEnvironment environment)
{
    append(environment, kPreload, library, QLatin1Char(':'));
    append(environment, kSanitizerOptions, kAnyLinkOrder, QLatin1Char(':'));
    return environment;
}

void reexec(char** argv, const QProcessEnvironment& environment, const QStringList& names, const char* why)
{
    // Set before execv so the new image inherits them; /proc/self/exe reruns this same binary with
    // the same arguments.
    for (const QString& name : names + QStringList{kPreload, kSanitizerOptions})
        ::setenv(qPrintable(name), qPrintable(environment.value(name)), 1);
    ::execv("/proc/self/exe", argv);
    std::perror(why);
}

} // namespace Preload
