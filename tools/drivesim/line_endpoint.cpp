#include "line_endpoint.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

struct Speed {
    qint32 rate;
    speed_t constant;
};
const Speed speeds[] = {{300, B300},     {600, B600},      {1200, B1200},   {2400, B2400},
                        {4800, B4800},   {9600, B9600},    {19200, B19200}, {38400, B38400},
                        {57600, B57600}, {115200, B115200}};

// A timer wakes up to a few hundred microseconds late, on a loaded machine more: an answer timed
// to the wire (--emulate-baud) would come late by as much on every transaction, and the master
// would be measured against the simulator's lateness. The timer is set this much early and the
// rest is waited on the clock, never past the time the answer is due.
constexpr qint64 WakeEarlyNs = 300000;

} // namespace

LineEndpoint::LineEndpoint(QObject* parent) : QObject(parent) {}

LineEndpoint::~LineEndpoint() {
    close();
}

qint64 LineEndpoint::nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool LineEndpoint::openPty(const QString& linkPath, QString* error) {
    m_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    const char* name = ptsname(m_fd);
    if (!name) {
        *error = systemError("ptsname");
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(name);
    m_holdFd = ::open(name, O_RDWR | O_NOCTTY);
    if (m_holdFd < 0) {
        *error = systemError("open pts");
        return false;
    }
    termios tio{};
    tcgetattr(m_holdFd, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_holdFd, TCSANOW, &tio);

    const QByteArray link = QFile::encodeName(linkPath);
    QFileInfo existing(linkPath);
    if (existing.isSymLink())
        ::unlink(link.constData());
    else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is no symbolic link").arg(linkPath);
        return false;
    }
    if (::symlink(name, link.constData()) != 0) {
        *error = systemError("symlink");
        return false;
    }
    m_link = linkPath;
    return setupNotifiers(error);
}

bool LineEndpoint::openDevice(const QString& device, const SerialLine& line, QString* error) {
    speed_t speed = 0;
    for (const Speed& s : speeds) {
        if (s.rate == line.baud())
            speed = s.constant;
    }
    if (!speed) {
        *error = QStringLiteral("baud rate %1 is not supported by this system").arg(line.baud());
        return false;
    }
    m_fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0) {
        *error = systemError("open");
        return false;
    }
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= (line.dataBits() == 7 ? CS7 : CS8) | CLOCAL | CREAD;
    if (line.parity != 0)
        tio.c_cflag |= PARENB | (line.parity == 1 ? PARODD : 0);
    if (line.stopBits() == 2)
        tio.c_cflag |= CSTOPB;
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        *error = systemError("tcsetattr");
        return false;
    }
    m_devicePath = device;
    return setupNotifiers(error);
}

bool LineEndpoint::setupNotifiers(QString* error) {
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd < 0) {
        *error = systemError("timerfd_create");
        return false;
    }
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LineEndpoint::onReadable);
    m_timerNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
    connect(m_timerNotifier, &QSocketNotifier::activated, this, &LineEndpoint::onTimer);
    return true;
}

void LineEndpoint::close() {
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_timerNotifier;
    m_timerNotifier = nullptr;
    for (int* fd : {&m_fd, &m_holdFd, &m_timerFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!m_link.isEmpty()) {
        ::unlink(QFile::encodeName(m_link).constData());
        m_link.clear();
    }
}

void LineEndpoint::onReadable() {
    const qint64 at = nowNs();
    QByteArray bytes;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (bytes.isEmpty()) {
                m_readNotifier->setEnabled(false);
                emit failed(n == 0 ? QStringLiteral("end of file") : systemError("read"));
                return;
            }
        }
        break;
    }
    if (!bytes.isEmpty())
        emit received(bytes, at);
}

void LineEndpoint::sendAt(qint64 dueNs, const QByteArray& bytes) {
    if (m_fd < 0)
        return;
    m_outgoing.emplace(dueNs, bytes);
    if (dueNs <= nowNs()) {
        onTimer();
        return;
    }
    armTimer();
}

void LineEndpoint::armTimer() {
    itimerspec timer{};
    if (!m_outgoing.empty()) {
        // The timer wakes a little early; onTimer waits out the rest on the clock.
        const qint64 due = std::max<qint64>(m_outgoing.begin()->first - WakeEarlyNs, 1);
        timer.it_value.tv_sec = time_t(due / 1000000000);
        timer.it_value.tv_nsec = long(due % 1000000000);
    }
    timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &timer, nullptr);
}

void LineEndpoint::onTimer() {
    quint64 expirations = 0;
    while (::read(m_timerFd, &expirations, sizeof expirations) > 0) {
    }
    qint64 now = nowNs();
    if (!m_outgoing.empty() && m_outgoing.begin()->first > now &&
        m_outgoing.begin()->first - now <= WakeEarlyNs) {
        while (now < m_outgoing.begin()->first)
            now = nowNs();
    }
    while (!m_outgoing.empty() && m_outgoing.begin()->first <= now) {
        writeAll(m_outgoing.begin()->second);
        m_outgoing.erase(m_outgoing.begin());
    }
    armTimer();
}

void LineEndpoint::writeAll(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The other side is not reading: wait a little, then drop the rest as a line would.
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) > 0)
                continue;
        }
        return;
    }
}
