#include "ListFile.h"

#include "EVaCommError.h"
#include "TextCodec.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// How long a pipe or device may take nothing before the save gives up on it.
constexpr int kStallMilliseconds = 5000;

[[noreturn]] void cannotCreate(const QString &path, int error)
{
    const QString message =
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(error));
    throw std::runtime_error(message.toStdString());
}

[[noreturn]] void writeFailed()
{
    throw std::runtime_error("Stream write error");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closing can report a write that failed late (a network file system): it counts.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// Writes from the start of a regular file; returns how many bytes reached it.
qsizetype writeInPlace(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

// Writes to a pipe or device opened without blocking, waiting for room a limited time.
bool writeStream(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd room{fd, POLLOUT, 0};
            if (::poll(&room, 1, kStallMilliseconds) > 0 && !(room.revents & (POLLERR | POLLHUP)))
                continue;
        }
        return false;
    }
    return true;
}

void rewriteRegularFile(const QString &path, Descriptor &file, off_t oldSize,
                        const QByteArray &bytes)
{
    // No share modes here: a lock held by another program that asks for one is the nearest.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        cannotCreate(path, errno);
    if (bytes.size() > oldSize) {
        const int reserved = ::posix_fallocate(file.get(), 0, off_t(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            writeFailed();
    }
    const qsizetype written = writeInPlace(file.get(), bytes);
    // The file keeps what was written and nothing of the old text after it.
    const bool cut = ::ftruncate(file.get(), off_t(written)) == 0;
    if (written != bytes.size() || !cut || !file.close())
        writeFailed();
}

} // namespace

void saveListFile(const QString &path, const QString &text)
{
    const QByteArray bytes = encodeForFile(text);
    // Without O_NONBLOCK, opening a pipe that nobody reads would wait for a reader forever.
    Descriptor file(::open(QFile::encodeName(path).constData(),
                           O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.get() < 0)
        cannotCreate(path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        cannotCreate(path, errno);
    if (S_ISREG(status.st_mode)) {
        rewriteRegularFile(path, file, status.st_size, bytes);
        return;
    }
    if (!writeStream(file.get(), bytes) || !file.close())
        writeFailed();
}
