#include "console_interrupt.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

ConsoleInterrupt* live = nullptr;

#ifdef Q_OS_UNIX
int pipeFds[2] = {-1, -1};
struct sigaction previousInt {};
struct sigaction previousTerm {};

// Only what is safe in a signal handler: one byte into the pipe.
void onSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    const ssize_t written = ::write(pipeFds[1], &byte, 1);
    (void)written;
}
#endif

} // namespace

ConsoleInterrupt::ConsoleInterrupt() {
#ifdef Q_OS_UNIX
    if (::pipe(pipeFds) != 0)
        return;
    for (int fd : pipeFds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ConsoleInterrupt::readPipe);
#endif
    live = this;
}

ConsoleInterrupt::~ConsoleInterrupt() {
    live = nullptr;
#ifdef Q_OS_UNIX
    if (pipeFds[0] < 0)
        return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int& fd : pipeFds) {
        ::close(fd);
        fd = -1;
    }
#endif
}

ConsoleInterrupt* ConsoleInterrupt::current() {
    return live;
}

void ConsoleInterrupt::readPipe() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    bool any = false;
    while (::read(pipeFds[0], &byte, 1) == 1) {
        m_signal = byte;
        any = true;
    }
    if (any)
        emit interrupted();
#endif
}
