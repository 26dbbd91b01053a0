#include "ListFile.h"

#include "ListFileBlocks.h"

#include "CloneRange.h"
#include "FileDescriptor.h"
#include "FolderFlush.h"
#include "SaveJournal.h"
#include "SystemCalls.h"
#include "SystemError.h"
#include "WriteWithin.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kCopyOnWriteMargin = 4 * 1024 * 1024;

// The new list beside the old one; gone again unless it took the old one's place.
class TemporaryFile {
public:
    explicit TemporaryFile(const QByteArray &beside)
        : m_path(pattern(beside)), m_fd(::mkostemp(m_path.data(), O_CLOEXEC)), m_made(m_fd.valid())
    {
    }
    ~TemporaryFile()
    {
        if (m_made && !m_placed)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    bool made() const { return m_made; }
    int get() const { return m_fd.get(); }
    bool close() { return m_fd.close(); }
    bool renameTo(const QByteArray &target)
    {
        m_placed = ::rename(m_path.constData(), target.constData()) == 0;
        return m_placed;
    }

private:
    static QByteArray pattern(const QByteArray &beside)
    {
        const qsizetype slash = beside.lastIndexOf('/');
        return beside.left(slash + 1) + '.' + beside.mid(slash + 1) + ".XXXXXX";
    }

    QByteArray m_path;
    FileDescriptor m_fd;
    bool m_made;
    bool m_placed = false;
};

bool writeAt(int fd, const QByteArray &bytes, off_t offset)
{
    return allBytes(bytes.size(), [&](qsizetype done) {
        return ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done),
                        offset + off_t(done));
    });
}

// The whole list, encoded, written from the file's first byte on.
bool writeFromStart(int fd, const TextPieces &pieces)
{
    off_t at = 0;
    return encodeInBlocks(pieces, [&](const QByteArray &block) {
        const bool ok = writeAt(fd, block, at);
        at += off_t(block.size());
        return ok;
    });
}

// Extended attributes carry ACLs and labels; those this user may not set stay behind.
void copyExtendedAttributes(int from, int to)
{
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(size_t(size) + 1, '\0');
    if (::flistxattr(from, names.data(), names.size()) < 0)
        return;
    for (const char *name = names.data(); *name; name += std::strlen(name) + 1) {
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(size_t(length) + 1);
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got >= 0)
            (void)::fsetxattr(to, name, value.data(), size_t(got), 0);
    }
}

bool copiesOnWrite(int fd)
{
    constexpr long kBtrfs = 0x9123683e;
    constexpr long kZfs = 0x2fc12fc1;
    constexpr long kBcachefs = 0xca451a4e;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return true;
    const long type = long(fs.f_type);
    return type == kBtrfs || type == kZfs || type == kBcachefs;
}

qint64 availableBytes(int fd)
{
    struct statvfs fs {};
    return ::fstatvfs(fd, &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : 0;
}

// The new list in a file of its own, renamed over the old one once it is whole on disk.
// False where that cannot keep the file what it was; the old file is untouched then.
bool replaceByRename(const QString &path, const FileDescriptor &old, const struct stat &status,
                     const TextPieces &pieces)
{
    const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    if (target.isEmpty())
        return false;
    TemporaryFile fresh(target);
    if (!fresh.made()) {
        // Only a folder that may not be written sends the save back to the file itself; a
        // full disk or a quota would fail there too, after the old text was touched.
        if (errno == EACCES || errno == EPERM)
            return false;
        writeFailed();
    }
    // Owner first: changing it clears the set-user-ID bits the mode then puts back.
    struct stat made {};
    if (::fstat(fresh.get(), &made) != 0)
        return false;
    if ((made.st_uid != status.st_uid || made.st_gid != status.st_gid) &&
        ::fchown(fresh.get(), status.st_uid, status.st_gid) != 0)
        return false;
    if (::fchmod(fresh.get(), status.st_mode & 07777) != 0)
        return false;
    copyExtendedAttributes(old.get(), fresh.get());
    if (!writeFromStart(fresh.get(), pieces) || ::fsync(fresh.get()) != 0 || !fresh.close() ||
        !fresh.renameTo(target))
        writeFailed();
    flushFolderOf(target);
    return true;
}

// Where the file must stay the same file: everything that can be known to fail is ruled out
// before the first byte is written; the old text is kept in a journal first, and any failure
// after that, or a kill, puts it back from there.
void rewriteInPlace(const QString &path, FileDescriptor &file, const struct stat &status,
                    const TextPieces &pieces)
{
    off_t size = 0;
    encodeInBlocks(pieces, [&](const QByteArray &block) {
        size += off_t(block.size());
        return true;
    });
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(size) > limit.rlim_cur)
        writeFailed();
    // A copy-on-write file system writes even an overwrite to new blocks; what it reports as
    // free is only an estimate (btrfs counts room its metadata will take, not its quotas), so
    // a save that plainly cannot fit is not begun. The journal covers the estimate's errors.
    if (copiesOnWrite(file.get()) &&
        availableBytes(file.get()) < 2 * (qint64(size) + status.st_size) + kCopyOnWriteMargin)
        writeFailed();
    // The file was opened for writing only; a file that may be written but not read (rare)
    // cannot be kept and is refused rather than risked.
    const FileDescriptor reader(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QByteArray target = QFile::encodeName(canonical.isEmpty() ? path : canonical);
    const std::unique_ptr<SaveJournal> journal =
        reader.valid() ? SaveJournal::begin(target, reader.get(), status) : nullptr;
    if (!journal)
        writeFailed();
    if (copiesOnWrite(file.get())) {
        // Written beside it first: a quota the free space does not show (btrfs qgroups) is met
        // there, before the list is touched. The new text then joins the list by reference,
        // needing no room of its own.
        TemporaryFile fresh(target);
        if (fresh.made()) {
            if (!writeFromStart(fresh.get(), pieces) || ::fsync(fresh.get()) != 0) {
                journal->discard();
                writeFailed();
            }
            if (!cloneRange(fresh.get(), 0, file.get(), 0) || ::ftruncate(file.get(), size) != 0 ||
                ::fsync(file.get()) != 0 || !journal->finish()) {
                journal->restoreInto(file.get());
                writeFailed();
            }
            if (!file.close())
                writeFailed();
            return;
        }
    }
    if (!writeFromStart(file.get(), pieces) || ::ftruncate(file.get(), size) != 0 ||
        ::fsync(file.get()) != 0 || !journal->finish()) {
        // Where even that fails, the journal stays for the next start to put back.
        journal->restoreInto(file.get());
        writeFailed();
    }
    if (!file.close())
        writeFailed();
}

} // namespace

namespace {

// Opens the target for writing, making it if it is not there: says whether this save made it.
int openTarget(const QByteArray &path, bool &made)
{
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    made = false;
    const int existing = ::open(path.constData(), kFlags);
    if (existing >= 0 || errno != ENOENT)
        return existing;
    const int fresh = ::open(path.constData(), kFlags | O_CREAT | O_EXCL, 0666);
    made = fresh >= 0;
    // Made by another program meanwhile: that one is opened as any file there.
    if (fresh < 0 && errno == EEXIST)
        return ::open(path.constData(), kFlags | O_CREAT, 0666);
    return fresh;
}

// A save that failed leaves no empty file of its own making under the name chosen; a file
// another program put there meanwhile, or the list placed before a late failure, stays.
void removeIfStillMade(const QByteArray &path, const struct stat &made)
{
    struct stat now {};
    if (::stat(path.constData(), &now) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino && now.st_size == 0)
        ::unlink(path.constData());
}

} // namespace

void saveListFile(const QString &path, const TextPieces &pieces, int streamDeadlineMilliseconds)
{
    // Opening for writing first: a file the user may not write, a folder, an immutable file
    // or a pipe without a reader fail here, with the system's reason, as they always have.
    // Without O_NONBLOCK, opening a pipe that nobody reads would wait for a reader forever.
    const QByteArray native = QFile::encodeName(path);
    bool made = false;
    FileDescriptor file(openTarget(native, made));
    if (!file.valid())
        cannotCreate(path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        cannotCreate(path, errno);
    if (S_ISREG(status.st_mode)) {
        try {
            // No share modes here: a lock held by another program that asks for one is the
            // nearest.
            if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
                cannotCreate(path, errno);
            if (status.st_nlink == 1 && replaceByRename(path, file, status, pieces))
                return;
            rewriteInPlace(path, file, status, pieces);
        } catch (...) {
            if (made)
                removeIfStillMade(native, status);
            throw;
        }
        return;
    }
    const QDeadlineTimer deadline(streamDeadlineMilliseconds);
    if (!encodeInBlocks(pieces,
                        [&](const QByteArray &block) {
                            return writeWithin(file.get(), block, deadline) == 0;
                        }) ||
        !file.close())
        writeFailed();
}

void finishInterruptedSaves()
{
    SaveJournal::recoverAll();
}
