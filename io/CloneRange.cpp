/*
 * Wraps the Linux FICLONERANGE ioctl, which clones a byte range of one file into another; a failed
 * ioctl gives false.
 */
#include "CloneRange.h"

#include <linux/fs.h>
#include <sys/ioctl.h>

bool cloneRange(int from, off_t fromAt, int to, off_t toAt)
{
    file_clone_range range{};
    range.src_fd = from;
    range.src_offset = static_cast<unsigned long long>(fromAt);
    range.src_length = 0; // to the end of the file
    range.dest_offset = static_cast<unsigned long long>(toAt);
    return ::ioctl(to, FICLONERANGE, &range) == 0;
}
