/*
 * Starts a program detached from the caller with a double fork. The middle child starts a new
 * session, forks the grandchild that runs the program, and exits at once, so the caller reaps it
 * without waiting on the program. The program's stdin is /dev/null, and its stdout and stderr
 * append to outputPath, created with mode 0600. A failed exec or a failed second fork sends its
 * errno back through a close-on-exec pipe, which the caller reads after reaping.
 */
#include "platform/DetachedProcess.h"

#include "platform/SignalDefaults.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
// Between fork and exec only async-signal-safe calls: everything the child needs is made before.
[[noreturn]] void execChild(const char* program, char* const* argv, const char* outputPath, int reportFd) {
    SignalDefaults::resetAllForExec();
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open(outputPath, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (input >= 0 && output >= 0 && ::dup2(input, STDIN_FILENO) >= 0 && ::dup2(output, STDOUT_FILENO) >= 0 &&
        ::dup2(output, STDERR_FILENO) >= 0) {
        // A descriptor that is itself 0, 1 or 2 is already in place, and closing it would undo the
        // dup2.
        if (input > STDERR_FILENO)
            ::close(input);
        if (output > STDERR_FILENO)
            ::close(output);
        ::execv(program, argv);
    }
    // errno from whichever open, dup2 or execv failed; exit code 127 follows.
    const int failure = errno;
    [[maybe_unused]] const auto written = ::write(reportFd, &failure, sizeof failure);
    ::_exit(127);
}

bool fail(QString* error, const QString& what, int number) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(number)));
    return false;
}
} // namespace

bool startDetached(const QString& program, const QStringList& arguments, const QString& outputPath,
                   QString* error) {
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray output = QFile::encodeName(outputPath);
    // argv[0] is the program path itself.
    QList<QByteArray> argumentBytes{programPath};
    for (const QString& argument : arguments)
        argumentBytes.append(argument.toLocal8Bit());
    // These pointers point into argumentBytes, which must outlive the fork and exec.
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The child writes errno here when it cannot exec; a successful exec closes it empty.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return fail(error, QStringLiteral("cannot start %1").arg(program), errno);
    const pid_t middle = ::fork();
    // The middle child keeps only the write end, so only the grandchild can still hold it open
    // after the middle child exits.
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0)
            execChild(programPath.constData(), argv.data(), output.constData(), report[1]);
        if (child < 0) {
            const int failure = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &failure, sizeof failure);
        }
        ::_exit(0);
    }
    // Saved before close() can overwrite errno from a failed fork.
    const int forkError = errno;
    ::close(report[1]);
    if (middle < 0) {
        ::close(report[0]);
        return fail(error, QStringLiteral("cannot start %1").arg(program), forkError);
    }
    int status = 0;
    // The middle child exits right after its fork, so this wait is short; EINTR only retries.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got;
    // Returns 0 once every write end is closed: the caller's above, the middle child's at its
    // exit, and the grandchild's at a successful exec.
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got > 0)
        return fail(error, QStringLiteral("cannot start %1").arg(program), failure);
    return true;
}

} // namespace platform
