#pragma once

#include <QStringList>
#include <optional>

// The app's command line, read before any Qt application object exists, so --help and --version work
// without a display and start nothing.
namespace CommandLine {

// What to print (to stdout) and the exit code when the arguments ask for help or the version;
// nullopt when the app should start.
struct Answer {
    QString text;
    int exitCode = 0;
};
std::optional<Answer> answer(const QStringList& arguments);

// True when the Qt platform the app would start on can show a window: a platform is named (environment
// or -platform argument), or a desktop session's display is set.
bool hasDisplay(const QStringList& arguments);

} // namespace CommandLine
