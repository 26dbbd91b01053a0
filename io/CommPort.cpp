#include "CommPort.h"

#include "CustomBaudRate.h"
#include "EVaCommError.h"
#include "ExceptionGuard.h"
#include "FileDescriptor.h"
#include "PortName.h"
#include "StandardRates.h"
#include "SystemCalls.h"
#include "WriteWithin.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype kMaxChunk = 1 << 16;

EVaCommError cannotOpen(const QString &path, int errorNumber)
{
    if (errorNumber == ENOENT)
        return EVaCommError(QStringLiteral("Specified device not found (") + path +
                            QStringLiteral(")."));
    return EVaCommError(QStringLiteral("Can't open specified device ") + path +
                        QStringLiteral(" (Error ") + QString::number(errorNumber) +
                        QStringLiteral(", ") + systemErrorText(errorNumber) + u')');
}

// The terminal keeps its exclusive mode after the last close (a pseudo-terminal while its
// other end is open), and then only root may open it again: whoever set it clears it.
void closeExclusive(int fd)
{
    (void)::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

void configureLine(int fd, qint32 rate, const CommPort::FlowControl &flow)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        throw systemError(QStringLiteral("Error writing dcb"), errno);
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD | CS8;
    tio.c_cflag &= ~(PARENB | CSTOPB);
    // Hardware handshake would also drive RTS for input on this system, and RTS has to
    // stay off; the program never sends, so the output handshake has nothing to guard.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNPAR | PARMRK);
    if (flow.xonXoffOut)
        tio.c_iflag |= IXON;
    if (flow.xonXoffIn)
        tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    // With the descriptor non-blocking, VMIN 1 makes an empty queue read as EAGAIN and
    // keeps a read of 0 bytes for a hung-up line.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;

    if (rate <= 0)
        throw systemError(QStringLiteral("Error writing dcb"), EINVAL);
    const std::optional<speed_t> standard = speedOf(rate);
    if (standard) {
        ::cfsetispeed(&tio, *standard);
        ::cfsetospeed(&tio, *standard);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        throw systemError(QStringLiteral("Error writing dcb"), errno);
    if (!standard) {
        if (const int error = setCustomBaudRate(fd, static_cast<unsigned>(rate)))
            throw systemError(QStringLiteral("Error writing dcb"), error);
    }
}

void clearModemLines(int fd, const CommPort::FlowControl &flow)
{
    int lines = 0;
    if (flow.controlDtr == CommPort::DtrControl::Disabled)
        lines |= TIOCM_DTR;
    if (flow.controlRts == CommPort::RtsControl::Disabled)
        lines |= TIOCM_RTS;
    // Devices without modem lines (pseudo-terminals) refuse this; nothing to hold off there.
    if (lines)
        (void)::ioctl(fd, TIOCMBIC, &lines);
}

} // namespace

CommPort::CommPort(QObject *owner) : QObject(owner)
{
}

CommPort::~CommPort()
{
    closeDevice();
}

void CommPort::Open()
{
    if (Active())
        return;
    const QString path = devicePath(m_deviceName);
    const QByteArray nativePath = QFile::encodeName(path);
    // No file name holds a NUL; the system would read the path only up to it and open
    // another device than the one named.
    if (nativePath.contains('\0'))
        throw cannotOpen(path, ENOENT);
    // Owned here until the line is configured completely.
    FileDescriptor device(
        ::open(nativePath.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device.valid())
        throw cannotOpen(path, errno);
    // The lock keeps out every program that asks for it, ourselves included; TIOCEXCL keeps
    // out other users' programs too, but not root. The lock comes first, so that a port held
    // by another program keeps the exclusive mode that program set.
    if (::flock(device.get(), LOCK_EX | LOCK_NB) != 0)
        throw cannotOpen(path, errno == EWOULDBLOCK ? EBUSY : errno);
    if (::ioctl(device.get(), TIOCEXCL) != 0)
        throw cannotOpen(path, errno);
    device.closeWith(closeExclusive);
    configureLine(device.get(), m_userBaudrate, m_flowControl);
    clearModemLines(device.get(), m_flowControl);

    m_fd = device.release();
    ++m_session;
    dropPending();
    m_readError = 0;
    m_readErrorReported = false;
    m_arrivedMeanwhile = false;
    m_deliveryQueued = false;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this,
            [this] { guarded([this] { onReadable(); }); });
}

void CommPort::Close()
{
    if (!Active())
        return;
    closeDevice();
    if (m_closeSettleMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_closeSettleMs));
}

void CommPort::closeDevice() noexcept
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // Close may run inside this notifier's own signal.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0)
        closeExclusive(m_fd);
    m_fd = -1;
    dropPending();
    m_readError = 0;
    m_readErrorReported = false;
    m_arrivedMeanwhile = false;
}

void CommPort::dropPending()
{
    m_pending.clear();
    m_taken = 0;
    m_leftOver = false;
}

// At most a chunk at a time, as from a real port's receive queue: after a long handler the
// bytes that piled up are handed over in chunks, one delivery each, with the event loop
// running between them, instead of in one piece that takes as long again to handle.
QByteArray CommPort::ReadText()
{
    drainInto(m_pending);
    const qsizetype count = std::min(pendingSize(), kMaxChunk);
    QByteArray bytes;
    if (m_taken == 0 && count == m_pending.size()) {
        bytes = std::exchange(m_pending, QByteArray());
    } else {
        bytes = m_pending.mid(m_taken, count);
        m_taken += count;
        // What was handed over goes once it is half the buffer: moving the rest stays linear.
        if (m_taken == m_pending.size()) {
            m_pending.clear();
            m_taken = 0;
        } else if (m_taken > m_pending.size() / 2) {
            m_pending.remove(0, m_taken);
            m_taken = 0;
        }
    }
    m_leftOver = pendingSize() > 0;
    if (m_notifier && !m_readError && !m_notifier->isEnabled() && pendingSize() < m_backlogLimit)
        m_notifier->setEnabled(true);
    return bytes;
}

void CommPort::WriteText(const QByteArray &bytes)
{
    if (!Active())
        throw systemError(QStringLiteral("Write error"), EBADF);
    if (const int error = writeWithin(m_fd, bytes, QDeadlineTimer(1000)))
        throw systemError(QStringLiteral("Write error"), error);
}

void CommPort::drainInto(QByteArray &bytes)
{
    if (!Active() || m_readError)
        return;
    char buffer[4096];
    // A line that delivers faster than it is read would keep this loop going for ever; what
    // is left waits for the next notification.
    for (qsizetype taken = 0; taken < kMaxChunk;) {
        const ssize_t n = retried([&] { return ::read(m_fd, buffer, sizeof buffer); });
        if (n > 0) {
            bytes.append(buffer, n);
            taken += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // A hung-up line reads as end of file; report it as the I/O error it is.
        m_readError = n == 0 ? EIO : errno;
        return;
    }
}

// Bytes are taken off the device whenever it has some, even while a handler runs (and
// perhaps a dialog inside it): a real port's queue is a few kilobytes and overflows within a
// second. Only their delivery waits for the running handler to return; then what came
// meanwhile is delivered as one chunk, in order, from a queued call once the handler is done.
void CommPort::onReadable()
{
    if (!m_notifier)
        return;
    drainInto(m_pending);
    // A device that is gone reads as ready for ever: stop listening, report it once. A
    // backlog at its limit waits in the device until the handler takes some.
    if (m_readError || pendingSize() >= m_backlogLimit)
        m_notifier->setEnabled(false);
    if (m_inNotification) {
        m_arrivedMeanwhile = true;
        return;
    }
    deliver();
}

void CommPort::queueDelivery()
{
    if (std::exchange(m_deliveryQueued, true))
        return;
    const quint64 session = m_session;
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            m_deliveryQueued = false;
            if (session == m_session)
                guarded([this] { deliver(); });
        },
        Qt::QueuedConnection);
}

void CommPort::deliver()
{
    if (!Active() || m_inNotification)
        return;
    const quint64 session = m_session;
    if (pendingSize() > 0) {
        m_arrivedMeanwhile = false;
        m_leftOver = false;
        m_inNotification = true;
        struct Leave {
            bool &flag;
            ~Leave() { flag = false; }
        } leave{m_inNotification};
        emit RxChar(this, static_cast<int>(std::min<qsizetype>(pendingSize(), INT_MAX)));
    }
    // Closed, or closed and opened again, by the handler: the new session starts afresh.
    if (!Active() || session != m_session)
        return;
    const bool leftOver = std::exchange(m_leftOver, false);
    if ((std::exchange(m_arrivedMeanwhile, false) || leftOver) && pendingSize() > 0) {
        queueDelivery();
        return;
    }
    if (m_readError && !std::exchange(m_readErrorReported, true))
        throw systemError(QStringLiteral("Read error"), m_readError);
}
