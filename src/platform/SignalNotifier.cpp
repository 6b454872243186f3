#include "platform/SignalNotifier.h"

#include <QSocketNotifier>
#include <QtGlobal>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
// [0] is read by the notifier, [1] written by the handler. Made once and never closed: a handler that
// runs after the notifier is gone must not write into a descriptor number that a later open took over.
int signalPair[2] = {-1, -1};
bool listening = false;

void writeSignalNumber(int number)
{
    const int savedErrno = errno; // the interrupted code may be about to read it
    const char byte = char(number);
    // Non-blocking: with nobody reading, a full pair drops the signal rather than hang the handler.
    [[maybe_unused]] const auto written = ::write(signalPair[1], &byte, 1);
    errno = savedErrno;
}

bool openSignalPair()
{
    return signalPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPair) == 0;
}

void dropUnread()
{
    char byte = 0;
    while (::read(signalPair[0], &byte, 1) == 1) {
    }
}

// Hands `number` to writeSignalNumber, unless whoever started the process ignores it.
bool takeOver(int number)
{
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) != 0)
        return false;
    // Ignored since the start (nohup, a background job of a script): whoever started us wants it so.
    if (current.sa_handler == SIG_IGN || current.sa_handler == writeSignalNumber)
        return true;
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // system calls the signal interrupts go on as if it had not come
    return ::sigaction(number, &action, nullptr) == 0;
}
} // namespace

SignalNotifier::SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent)
{
    Q_ASSERT(!listening);
    if (!openSignalPair())
        return;
    listening = true;
    dropUnread(); // what came between two notifiers was meant for nobody now listening
    m_notifier = std::make_unique<QSocketNotifier>(signalPair[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalNotifier::readSignals);
    m_valid = true;
    for (const int number : signalNumbers)
        m_valid = takeOver(number) && m_valid;
}

SignalNotifier::~SignalNotifier()
{
    // The handlers stay: the former actions would let a late signal end the process before it is done.
    m_notifier.reset();
    listening = false;
}

void SignalNotifier::readSignals()
{
    char number = 0;
    while (::read(signalPair[0], &number, 1) == 1)
        emit received(int(number));
}

} // namespace platform
