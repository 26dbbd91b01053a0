/*
 * Flushes the folder that holds a file, so a change to the file's entry survives.
 */
#include "FolderFlush.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

void flushFolderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    // "a/b" gives "a", "/b" gives "/", and "b" gives the current folder ".".
    const QByteArray folder = slash > 0 ? file.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        (void)::fsync(dir.get());
}
