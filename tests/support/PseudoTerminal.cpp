#include "PseudoTerminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QFileInfo>

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error("write to pseudo-terminal failed");
        done += n;
    }
}

bool PseudoTerminal::writeTaken(const QByteArray &bytes, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd room{m_master, POLLOUT, 0};
        if (::poll(&room, 1, 0) == 1) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, 1);
            if (n > 0)
                done += n;
            continue;
        }
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return QTest::qWaitFor([&] { return queued() == 0; }, int(deadline.remainingTime()));
}

int PseudoTerminal::queued() const
{
    int n = 0;
    ::ioctl(m_slave, FIONREAD, &n);
    return n;
}

termios PseudoTerminal::lineSettings() const
{
    termios t{};
    ::tcgetattr(m_slave, &t);
    return t;
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

int openDescriptorsOn(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            ++count;
    }
    return count;
}
