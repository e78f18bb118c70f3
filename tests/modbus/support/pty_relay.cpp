#include "pty_relay.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyRelay::~PtyRelay() {
    if (m_thread.joinable()) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &c, 1);
        m_thread.join();
    }
    for (int* fds : {m_masters, m_holds, m_stop}) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0)
                ::close(fds[i]);
        }
    }
}

bool PtyRelay::start(QString* error) {
    for (int i = 0; i < 2; ++i) {
        m_masters[i] = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_masters[i] < 0 || grantpt(m_masters[i]) != 0 || unlockpt(m_masters[i]) != 0) {
            *error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        const char* name = ptsname(m_masters[i]);
        m_devices[i] = QString::fromLocal8Bit(name);
        // Held open so that the master side never reads a hang-up between users.
        m_holds[i] = ::open(name, O_RDWR | O_NOCTTY);
        termios tio{};
        tcgetattr(m_holds[i], &tio);
        cfmakeraw(&tio);
        tcsetattr(m_holds[i], TCSANOW, &tio);
        fcntl(m_masters[i], F_SETFL, fcntl(m_masters[i], F_GETFL) | O_NONBLOCK);
    }
    if (::pipe(m_stop) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtyRelay::run() {
    char buf[512];
    for (;;) {
        pollfd fds[3] = {
            {m_masters[0], POLLIN, 0}, {m_masters[1], POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[2].revents)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_masters[i], buf, sizeof buf);
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(m_masters[1 - i], buf + done, size_t(n - done));
                if (w > 0)
                    done += w;
                else if (errno != EAGAIN && errno != EINTR)
                    break;
            }
        }
    }
}
