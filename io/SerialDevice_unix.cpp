#include "SerialDevice.h"

#include "CustomBaudRate.h"
#include "ExclusiveModes.h"
#include "FileDescriptor.h"
#include "ReceivingDevice.h"
#include "StandardRates.h"
#include "SystemCalls.h"
#include "SystemError.h"
#include "WriteWithin.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

EVaCommError cannotOpen(const QString &path, int errorNumber)
{
    return cannotOpenDevice(path, errorNumber, errorNumber == ENOENT);
}

// The terminal keeps its exclusive mode after the last close (a pseudo-terminal while its
// other end is open), and then only root may open it again: whoever set it clears it.
void closeExclusive(int fd)
{
    forgetExclusive(fd);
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

// A terminal device watched by a thread of its own, woken by the device or by closing.
class TerminalDevice : public ReceivingDevice {
public:
    TerminalDevice(int fd, QObject *owner, std::function<void()> readable)
        : ReceivingDevice(owner, std::move(readable)), m_fd(fd),
          m_closing(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (m_closing < 0) {
            const int error = errno;
            closeExclusive(m_fd);
            throw systemError(QStringLiteral("Error creating event"), error);
        }
        m_reader = std::thread([this] { readLoop(); });
    }
    ~TerminalDevice() override
    {
        stopReceiving();
        const std::uint64_t one = 1;
        // An event counter takes the write unless it would overflow, which one write cannot.
        [[maybe_unused]] const ssize_t told = ::write(m_closing, &one, sizeof one);
        m_reader.join();
        ::close(m_closing);
        closeExclusive(m_fd);
    }

    int write(const QByteArray &bytes, const QDeadlineTimer &deadline) override
    {
        return writeWithin(m_fd, bytes, deadline);
    }

private:
    // The owner's thread answers in milliseconds when it is free; a quarter of a second means
    // it is held (a save's flush). The system's buffer (68 KB for a pseudo-terminal, as much
    // for a UART's driver) lasts 6 s at 115200 baud and 0,7 s at 921600. Bytes the owner never
    // took stay with the system when the port closes; those this thread took wait for the
    // owner, and go with the port if it closes first, as a UART's driver drops its own.
    static constexpr int kOwnerMs = 250;

    void readLoop()
    {
        while (waitUntilWanted()) {
            pollfd waits[] = {{m_fd, POLLIN, 0}, {m_closing, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
                return;
            }
            if (waits[1].revents || !offer(kOwnerMs))
                return;
        }
    }

    qsizetype readWaiting(char *into, qsizetype most, int &error) override
    {
        const ssize_t n = retried([&] { return ::read(m_fd, into, size_t(most)); });
        if (n > 0)
            return n;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // A hung-up line reads as end of file; report it as the I/O error it is.
        error = n == 0 ? EIO : errno;
        return -1;
    }

    int m_fd;
    int m_closing;
    std::thread m_reader;
};

} // namespace

std::unique_ptr<SerialDevice> SerialDevice::open(const QString &path, qint32 rate,
                                                 const CommPort::FlowControl &flow, QObject *owner,
                                                 std::function<void()> readable)
{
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
    rememberExclusive(device.get());
    if (::ioctl(device.get(), TIOCEXCL) != 0) {
        forgetExclusive(device.get());
        throw cannotOpen(path, errno);
    }
    device.closeWith(closeExclusive);
    configureLine(device.get(), rate, flow);
    clearModemLines(device.get(), flow);
    return std::make_unique<TerminalDevice>(device.release(), owner, std::move(readable));
}
