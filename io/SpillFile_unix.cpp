/*
 * Makes the spill file as an unnamed file in the first usable folder and reads and writes it by
 * offset, so no shared file position is kept and m_end alone says where the next append goes.
 */
#include "SpillFile.h"

#include "SystemCalls.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

int nameless(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Other failures, such as a full disk or no permission, are returned as -1 so create tries the
    // next folder.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // File systems without unnamed files: named for a moment, then only held open.
    QByteArray pattern = native + "/vezora-list.XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.constData());
    return named;
}

} // namespace

SpillFile::~SpillFile()
{
    ::close(int(m_handle));
}

std::unique_ptr<SpillFile> SpillFile::create()
{
    for (const QString &folder : folders()) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        const int fd = nameless(folder);
        if (fd >= 0)
            return std::unique_ptr<SpillFile>(new SpillFile(fd));
    }
    return nullptr;
}

std::optional<qint64> SpillFile::append(const QByteArray &bytes)
{
    const int fd = int(m_handle);
    const qint64 at = m_end;
    if (!allBytes(bytes.size(), [&](qsizetype done) {
            return ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done),
                            off_t(at + done));
        }))
        return std::nullopt;
    // m_end moves only after every byte went: appends of 10 and then 5 bytes return 0 and 10,
    // leaving m_end at 15.
    m_end += bytes.size();
    return at;
}

std::optional<QByteArray> SpillFile::read(qint64 at, qsizetype size) const
{
    const int fd = int(m_handle);
    QByteArray bytes(size, Qt::Uninitialized);
    // Reading past the end gets 0 bytes from pread, which allBytes takes as failure.
    if (!allBytes(size, [&](qsizetype done) {
            return ::pread(fd, bytes.data() + done, size_t(size - done), off_t(at + done));
        }))
        return std::nullopt;
    return bytes;
}
