#include "EndingRequests.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_request{0};
HANDLE g_answered = nullptr;

// Runs on a thread the system starts for each console event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        g_request = SIGINT;
        return TRUE;
    case CTRL_BREAK_EVENT:
        g_request = SIGBREAK;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        g_request = SIGTERM;
        // Windows allows 5 s before it ends the process regardless.
        WaitForSingleObject(g_answered, 4500);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void watchEndingRequests()
{
    g_answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::signal(SIGTERM, [](int) { g_request = SIGTERM; });
}

int endingRequest()
{
    return g_request;
}

void endingRequestAnswered()
{
    if (g_answered)
        SetEvent(g_answered);
}
