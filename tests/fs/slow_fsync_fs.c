// A file system whose fsync takes as long as a slow network or FUSE file system's: a
// pass-through to a folder, every fsync held for the seconds given. For the save's test: the
// port must be read while the window's thread waits in fsync.
// Usage: slow_fsync_fs FOLDER MOUNTPOINT SECONDS   (in the foreground; fusermount3 -u ends it)
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

// Holds the canonical absolute path that realpath gives in main; each FUSE path starts with "/",
// so appending it to this names a file inside the folder.
static char folder[PATH_MAX];
static double delay;

// Builds the real path by plain concatenation: folder "/tmp/data" and path "/a.txt" give
// "/tmp/data/a.txt"; snprintf cuts the result at PATH_MAX rather than writing past it.
static void under(char *out, const char *path)
{
    snprintf(out, PATH_MAX, "%s%s", folder, path);
}

// Declares a PATH_MAX buffer of the given name and fills it from the variable named path, so it
// works only in handlers whose parameter has that name.
#define REAL(name)                                                                                 \
    char name[PATH_MAX];                                                                           \
    under(name, path)

// Turns the libc convention (-1 with errno set) into FUSE's negative error code, such as -ENOENT;
// non-negative values pass through, so read and write return byte counts.
static int result(int status)
{
    return status < 0 ? -errno : status;
}

static int fs_getattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    // With an open file, FUSE passes its descriptor, and the descriptor still answers once the
    // name has been unlinked.
    if (fi)
        return result(fstat((int)fi->fh, st));
    REAL(real);
    // lstat reports a symbolic link itself, not the file it points to.
    return result(lstat(real, st));
}

static int fs_readdir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info *fi, enum fuse_readdir_flags flags)
{
    (void)offset, (void)fi, (void)flags;
    REAL(real);
    DIR *dir = opendir(real);
    if (!dir)
        return -errno;
    for (struct dirent *entry; (entry = readdir(dir));)
        fill(buffer, entry->d_name, NULL, 0, 0);
    closedir(dir);
    return 0;
}

static int fs_open(const char *path, struct fuse_file_info *fi)
{
    REAL(real);
    const int fd = open(real, fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    // The descriptor stored here is what read, write, truncate, fsync and release use.
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_create(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    REAL(real);
    const int fd = open(real, fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char *path, char *buffer, size_t size, off_t offset,
                   struct fuse_file_info *fi)
{
    (void)path;
    // pread and pwrite take the offset FUSE gives, so no shared file position is involved.
    return result((int)pread((int)fi->fh, buffer, size, offset));
}

static int fs_write(const char *path, const char *buffer, size_t size, off_t offset,
                    struct fuse_file_info *fi)
{
    (void)path;
    return result((int)pwrite((int)fi->fh, buffer, size, offset));
}

static int fs_truncate(const char *path, off_t size, struct fuse_file_info *fi)
{
    if (fi)
        return result(ftruncate((int)fi->fh, size));
    REAL(real);
    return result(truncate(real, size));
}

static int fs_fsync(const char *path, int dataOnly, struct fuse_file_info *fi)
{
    (void)path;
    // Splits the delay into whole seconds and nanoseconds: 2.5 gives {2, 500000000}.
    const struct timespec wait = {(time_t)delay, (long)((delay - (time_t)delay) * 1e9)};
    // The sleep comes before the real sync, so the caller blocks for the delay plus the sync; with
    // "-s" every other request to the mount waits as well.
    nanosleep(&wait, NULL);
    // dataOnly chooses fdatasync over fsync.
    return result(dataOnly ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static int fs_release(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    // Closes the descriptor that open or create stored.
    close((int)fi->fh);
    return 0;
}

static int fs_unlink(const char *path)
{
    REAL(real);
    return result(unlink(real));
}

static int fs_rename(const char *from, const char *to, unsigned int flags)
{
    // Flagged renames, such as no-replace or exchange, are refused; only a plain rename is passed
    // through.
    if (flags)
        return -EINVAL;
    char realFrom[PATH_MAX], realTo[PATH_MAX];
    under(realFrom, from);
    under(realTo, to);
    return result(rename(realFrom, realTo));
}

static int fs_chmod(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    if (fi)
        return result(fchmod((int)fi->fh, mode));
    REAL(real);
    return result(chmod(real, mode));
}

static int fs_chown(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi)
{
    if (fi)
        return result(fchown((int)fi->fh, uid, gid));
    REAL(real);
    // lchown changes a symbolic link itself rather than its target.
    return result(lchown(real, uid, gid));
}

static int fs_statfs(const char *path, struct statvfs *st)
{
    (void)path;
    // Reports the backing folder's file system whatever path is asked about.
    return result(statvfs(folder, st));
}

static int fs_utimens(const char *path, const struct timespec times[2], struct fuse_file_info *fi)
{
    if (fi)
        return result(futimens((int)fi->fh, times));
    REAL(real);
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, matching lstat in getattr.
    return result(utimensat(AT_FDCWD, real, times, AT_SYMLINK_NOFOLLOW));
}

// Operations not set here are left to FUSE's defaults.
static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
    .open = fs_open,
    .create = fs_create,
    .read = fs_read,
    .write = fs_write,
    .truncate = fs_truncate,
    .fsync = fs_fsync,
    .release = fs_release,
    .unlink = fs_unlink,
    .rename = fs_rename,
    .chmod = fs_chmod,
    .chown = fs_chown,
    .statfs = fs_statfs,
    .utimens = fs_utimens,
};

int main(int argc, char *argv[])
{
    // Exits with 2 on a wrong argument count or when the folder cannot be resolved.
    if (argc != 4 || !realpath(argv[1], folder))
        return 2;
    // atof gives 0 for text that is not a number, which means no delay.
    delay = atof(argv[3]);
    // In the foreground, one request at a time, others' programs let in (the test may run
    // the window as another user).
    char *arguments[] = {argv[0], "-f", "-s", "-o", "default_permissions", argv[2], NULL};
    // 6 counts the arguments before the terminating NULL.
    return fuse_main(6, arguments, &operations, NULL);
}
