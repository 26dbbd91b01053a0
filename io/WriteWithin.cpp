/*
 * Writes in a loop, waiting with poll only when the descriptor reports it would block.
 */
#include "WriteWithin.h"

#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

int writeWithin(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = retried(
            [&] { return ::write(fd, bytes.constData() + done, size_t(bytes.size() - done)); });
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            return EIO;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        if (deadline.hasExpired())
            return EAGAIN;
        // Waiting for room; a reader that went away would raise SIGPIPE on the next write.
        pollfd room{fd, POLLOUT, 0};
        // A deadline without end reports -1, which poll takes as waiting with no limit.
        const int wait = int(std::min<qint64>(deadline.remainingTime(), INT_MAX));
        const int ready = ::poll(&room, 1, wait);
        if (ready == 0)
            return EAGAIN;
        // A failed poll, as on an interrupting signal, falls through and writes again.
        if (ready > 0 && (room.revents & (POLLERR | POLLHUP)))
            return EIO;
    }
    return 0;
}
