#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// A library of test rules preloaded into a test's processes (LD_PRELOAD).
namespace Preload {

// `environment` with `library` preloaded into the processes started with it.
QProcessEnvironment applied(const QString& library, QProcessEnvironment environment);
// Runs this test program again with the variables `names` of `environment`; returns only on failure,
// after saying `why` it could not.
void reexec(char** argv, const QProcessEnvironment& environment, const QStringList& names, const char* why);

} // namespace Preload
