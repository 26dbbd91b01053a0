/*
 * Keeps the last SIGINT, SIGTERM or SIGHUP caught, for the program to poll.
 */
#include "EndingRequests.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t g_request = 0;

} // namespace

void watchEndingRequests()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, [](int caught) { g_request = caught; });
}

int endingRequest()
{
    // 0 until one of them arrives.
    return g_request;
}

void endingRequestAnswered()
{
}
