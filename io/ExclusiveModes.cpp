#include "ExclusiveModes.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/ioctl.h>

namespace {

// A few ports at most are open at once. A slot holds a descriptor plus one; 0 is free, so
// the table needs no start-up code and is there before anything runs.
std::array<std::atomic<int>, 32> g_exclusive{};

// Async-signal-safe: atomics and ioctl only.
void clearAll()
{
    for (auto &slot : g_exclusive) {
        const int held = slot.exchange(0);
        if (held > 0)
            (void)::ioctl(held - 1, TIOCNXCL);
    }
}

// The signal's own default follows (SA_RESETHAND): the same status, a core where it dumps one.
void clearAndDie(int signal)
{
    clearAll();
    std::raise(signal);
}

// Signals whose default ends the program. Only those left at their default are taken: a
// handler the program set (the check's for Ctrl+C, SIGTERM and SIGHUP) closes the port itself.
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGBUS,
                              SIGFPE,  SIGSEGV, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
                              SIGUSR2, SIGXCPU, SIGXFSZ, SIGSYS,  SIGPROF, SIGVTALRM};

void watchTheWaysOut()
{
    std::atexit(clearAll);
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction ours {};
        ours.sa_handler = clearAndDie;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &ours, nullptr);
    }
}

} // namespace

void rememberExclusive(int fd)
{
    static std::once_flag watching;
    std::call_once(watching, watchTheWaysOut);
    for (auto &slot : g_exclusive) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1))
            return;
    }
}

void forgetExclusive(int fd)
{
    for (auto &slot : g_exclusive) {
        int held = fd + 1;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}
