#include "platform/SignalNotifier.h"

#include <QSocketNotifier>
#include <QtGlobal>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
// [0] is read by the notifier, [1] written by the handler.
int signalPair[2] = {-1, -1};

void writeSignalNumber(int number)
{
    const int savedErrno = errno; // the interrupted code may be about to read it
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPair[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

SignalNotifier::SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent)
{
    Q_ASSERT(signalPair[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPair) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(signalPair[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalNotifier::readSignals);
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // system calls the signal interrupts go on as if it had not come
    m_valid = true;
    for (const int number : signalNumbers) {
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) != 0) {
            m_valid = false;
            continue;
        }
        // Ignored since the start (nohup, a background job of a script): whoever started us wants it so.
        if (previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(number, &action, nullptr) != 0) {
            m_valid = false;
            continue;
        }
        m_previous.append({number, previous});
    }
}

SignalNotifier::~SignalNotifier()
{
    for (const auto& [number, previous] : std::as_const(m_previous))
        ::sigaction(number, &previous, nullptr);
    m_notifier.reset();
    for (int& fd : signalPair) {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
}

void SignalNotifier::readSignals()
{
    char number = 0;
    while (::read(signalPair[0], &number, 1) == 1)
        emit received(int(number));
}

} // namespace platform
