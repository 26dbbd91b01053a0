#include "SaveJournal.h"

#include "CloneRange.h"
#include "FileDescriptor.h"
#include "FolderFlush.h"
#include "SystemCalls.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray kMagic = "VEZORA-JOURNAL\n";
// The old text starts at a block boundary, where a file system can clone it.
constexpr off_t kTextAt = 4096;
constexpr off_t kStateAt = 15; // after the magic: '0' being written, '1' whole on disk
static_assert(kStateAt == 15, "the state follows the magic");

QByteArray unfinishedFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/vezora/unfinished-saves");
    QDir().mkpath(folder);
    return QFile::encodeName(folder);
}

QByteArray keyOf(const struct stat &status)
{
    return QByteArray::number(quint64(status.st_dev), 16) + '-' +
           QByteArray::number(quint64(status.st_ino), 16);
}

QByteArray besideOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + ".vezora-journal";
}

bool copyRange(int from, off_t at, off_t end, int to, off_t shift)
{
    while (at < end) {
        loff_t in = at;
        loff_t out = at + shift;
        const ssize_t n =
            retried([&] { return ::copy_file_range(from, &in, to, &out, size_t(end - at), 0); });
        if (n > 0) {
            at += n;
            continue;
        }
        // Not between these two files (older kernels, some file systems): by hand.
        char buffer[1 << 16];
        const ssize_t got = retried([&] {
            return ::pread(from, buffer, size_t(std::min<off_t>(end - at, sizeof buffer)), at);
        });
        if (got <= 0)
            return false;
        if (!allBytes(got, [&](qsizetype done) {
                return ::pwrite(to, buffer + done, size_t(got - done), at + shift + done);
            }))
            return false;
        at += got;
    }
    return true;
}

// Copies `size` bytes from `fromAt` to `toAt`, the holes of a sparse file left as holes: a
// list a tool grew by seeking may be gigabytes long and a few blocks on disk.
bool copyText(int from, off_t fromAt, off_t size, int to, off_t toAt)
{
    const off_t end = fromAt + size;
    for (off_t at = fromAt; at < end;) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // only a hole is left
        if (data < 0)
            data = at; // no holes known here: all of it is text
        if (data >= end)
            break;
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0 || hole > end)
            hole = end;
        if (!copyRange(from, data, hole, to, toAt - fromAt))
            return false;
        at = hole;
    }
    return ::ftruncate(to, toAt + size) == 0;
}

struct Header {
    char state = 0;
    quint64 device = 0;
    quint64 inode = 0;
    off_t oldSize = 0;
    QByteArray target;
};

QByteArray headerText(const Header &h)
{
    return kMagic + h.state + '\n' + QByteArray::number(h.device) + '\n' +
           QByteArray::number(h.inode) + '\n' + QByteArray::number(qint64(h.oldSize)) + '\n' +
           QByteArray::number(h.target.size()) + '\n' + h.target;
}

std::optional<Header> readHeader(int fd)
{
    QByteArray bytes(kTextAt, '\0');
    const ssize_t got = retried([&] { return ::pread(fd, bytes.data(), size_t(kTextAt), 0); });
    if (got <= 0 || !bytes.startsWith(kMagic))
        return std::nullopt;
    const QList<QByteArray> fields = bytes.mid(kMagic.size()).split('\n');
    if (fields.size() < 6)
        return std::nullopt;
    Header h;
    h.state = fields[0].isEmpty() ? '\0' : fields[0].at(0);
    h.device = fields[1].toULongLong();
    h.inode = fields[2].toULongLong();
    h.oldSize = off_t(fields[3].toLongLong());
    const qsizetype length = fields[4].toLongLong();
    qsizetype start = kMagic.size();
    for (int i = 0; i < 5; ++i)
        start += fields[i].size() + 1;
    h.target = bytes.mid(start, length);
    if (h.target.size() != length || h.target.isEmpty())
        return std::nullopt;
    return h;
}

} // namespace

SaveJournal::SaveJournal(int fd, QByteArray path, QByteArray entry, off_t oldSize)
    : m_fd(fd), m_path(std::move(path)), m_entry(std::move(entry)), m_oldSize(oldSize)
{
}

SaveJournal::~SaveJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SaveJournal::remove()
{
    // The entry goes only with the journal: a journal left without it would not be found.
    if ((::unlink(m_path.constData()) == 0 || errno == ENOENT) && !m_entry.isEmpty())
        ::unlink(m_entry.constData());
    flushFolderOf(m_path);
}

bool SaveJournal::finish()
{
    // Marked done before it goes: a journal that cannot be removed must not put the old text
    // back over the new one at the next start.
    if (::pwrite(m_fd, "0", 1, kStateAt) != 1 || ::fdatasync(m_fd) != 0)
        return false;
    remove();
    return true;
}

bool SaveJournal::restoreInto(int file)
{
    // Emptied first: the new text's blocks are free again before the old text needs any.
    if (::ftruncate(file, 0) != 0)
        return false;
    bool back = cloneRange(m_fd, kTextAt, file, 0);
    if (!back) {
        // A file system that frees blocks when it commits (btrfs) has them back after this.
        (void)::syncfs(file);
        back = copyText(m_fd, kTextAt, m_oldSize, file, 0);
    }
    back = back && ::ftruncate(file, m_oldSize) == 0 && ::fsync(file) == 0;
    if (back)
        remove();
    return back;
}

std::unique_ptr<SaveJournal> SaveJournal::begin(const QByteArray &target, int file,
                                                const struct stat &status)
{
    const QByteArray folder = unfinishedFolder();
    const QByteArray entry = folder + '/' + keyOf(status);
    const QByteArray beside = besideOf(target);
    const QByteArray elsewhere = entry + ".journal";
    // What an earlier save of this file left unfinished is put back before anything else.
    for (const QByteArray &left : {beside, elsewhere}) {
        FileDescriptor earlier(::open(left.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!earlier.valid())
            continue;
        const std::optional<Header> header = readHeader(earlier.get());
        if (!header || header->state != '1' || header->device != quint64(status.st_dev) ||
            header->inode != quint64(status.st_ino)) {
            if (header) // ours, for a file that is no more, or never filled
                ::unlink(left.constData());
            continue;
        }
        SaveJournal journal(earlier.release(), left, left == beside ? entry : QByteArray(),
                            header->oldSize);
        if (!journal.restoreInto(file))
            return nullptr;
    }
    // Beside the file, on its file system, where its text can be cloned; where that folder may
    // not be written or has no room, among the program's own.
    for (const QByteArray &path : {beside, elsewhere}) {
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        // Held while the save runs: a program started meanwhile leaves it be.
        (void)::flock(fd, LOCK_EX);
        std::unique_ptr<SaveJournal> journal(
            new SaveJournal(fd, path, path == beside ? entry : QByteArray(), status.st_size));
        if (path == beside) {
            ::unlink(entry.constData());
            // Without it the journal is still found by the next save of this file.
            const bool listed = ::symlink(path.constData(), entry.constData()) == 0;
            Q_UNUSED(listed);
        }
        Header header{'0', quint64(status.st_dev), quint64(status.st_ino), status.st_size, target};
        const QByteArray text = headerText(header);
        const bool kept = text.size() < kTextAt &&
                          allBytes(text.size(),
                                   [&](qsizetype done) {
                                       return ::pwrite(fd, text.constData() + done,
                                                       size_t(text.size() - done), done);
                                   }) &&
                          (status.st_size == 0 || cloneRange(file, 0, fd, kTextAt) ||
                           copyText(file, 0, status.st_size, fd, kTextAt)) &&
                          ::ftruncate(fd, kTextAt + status.st_size) == 0 && ::fsync(fd) == 0 &&
                          ::pwrite(fd, "1", 1, kStateAt) == 1 && ::fsync(fd) == 0;
        if (kept) {
            flushFolderOf(path);
            if (path == beside)
                flushFolderOf(entry);
            return journal;
        }
        journal->remove();
    }
    return nullptr;
}

namespace {

// Puts back the list the journal at `path` was kept for; false while another program holds it.
bool recoverOne(const QByteArray &path, const QByteArray &entry)
{
    FileDescriptor fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    const std::optional<Header> header = readHeader(fd.get());
    if (!header)
        return false;
    if (header->state == '1') {
        FileDescriptor target(
            ::open(header->target.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (target.valid() && ::fstat(target.get(), &status) == 0 &&
            quint64(status.st_dev) == header->device && quint64(status.st_ino) == header->inode) {
            if (::flock(target.get(), LOCK_EX | LOCK_NB) != 0)
                return false;
            return SaveJournal::restoreWith(fd.release(), path, entry, header->oldSize,
                                            target.get());
        }
    }
    // Never filled, or for a file that is no more: nothing to put back.
    ::unlink(path.constData());
    if (!entry.isEmpty())
        ::unlink(entry.constData());
    return true;
}

} // namespace

bool SaveJournal::restoreWith(int fd, const QByteArray &path, const QByteArray &entry,
                              off_t oldSize, int target)
{
    SaveJournal journal(fd, path, entry, oldSize);
    return journal.restoreInto(target);
}

void SaveJournal::recoverAll()
{
    const QByteArray folder = unfinishedFolder();
    const QStringList names =
        QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QByteArray path = folder + '/' + QFile::encodeName(name);
        if (path.endsWith(".journal")) {
            recoverOne(path, QByteArray());
            continue;
        }
        char link[4096];
        const ssize_t length = ::readlink(path.constData(), link, sizeof link - 1);
        if (length <= 0)
            continue;
        if (recoverOne(QByteArray(link, length), path))
            ::unlink(path.constData());
    }
}
