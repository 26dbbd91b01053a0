/*
 * Gives tests a pseudo-terminal pair: the slave's path stands in for a serial port, while the test
 * writes to the master and inspects the slave's queue and line settings. Both descriptors are
 * opened in the constructor and closed in the destructor; closeMaster sets the master to -1, so
 * calling it early is not followed by a second close.
 */
#include "PseudoTerminal.h"

#include "SystemCalls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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
    if (!allBytes(bytes.size(), [&](qsizetype done) {
            return ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        }))
        throw std::runtime_error("write to pseudo-terminal failed");
}

bool PseudoTerminal::writeTaken(const QByteArray &bytes, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    qsizetype done = 0;
    while (done < bytes.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done,
                                  size_t(std::min<qsizetype>(bytes.size() - done, 4096)));
        if (n > 0)
            done += n;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ::fcntl(m_master, F_SETFL, flags);
    // True only when every byte went in before the deadline and the slave's queue then emptied
    // within the time left, meaning the reader took them.
    return done == bytes.size() &&
           QTest::qWaitFor([&] { return queued() == 0; }, int(deadline.remainingTime()));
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
    // Counts entries of /proc/self/fd whose link target equals the canonical path.
    for (const QString &entry : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            ++count;
    }
    return count;
}
