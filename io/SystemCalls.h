#pragma once

#include <QtGlobal>

#include <cerrno>
#include <sys/types.h>

// A call the system interrupted for a signal, made again.
template <typename Call> auto retried(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Moves `size` bytes with `step(done)`, a read or write of what is left from `done` on;
// false as soon as one fails or moves nothing.
template <typename Step> bool allBytes(qsizetype size, Step step)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = retried([&] { return step(done); });
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
