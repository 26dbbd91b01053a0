/*
 * Console text goes straight out as UTF-16, other output through the ANSI code page; a window
 * program can borrow its parent's console for missing streams.
 */
#include "ConsoleText.h"

#include <windows.h>

#include <io.h>

void writeToTerminal(FILE *stream, const QString &text)
{
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle; the C stream is flushed first so its
    // buffered output comes out before this.
    if (GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void useCallersConsole()
{
    const bool outputMissing = !GetStdHandle(STD_OUTPUT_HANDLE);
    const bool errorsMissing = !GetStdHandle(STD_ERROR_HANDLE);
    // Nothing to do when a console is already attached or both handles exist.
    if (GetConsoleWindow() || !(outputMissing || errorsMissing))
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C library's streams of a window program lead nowhere until opened on the console.
    const auto reopen = [](FILE *stream, DWORD which) {
        if (!std::freopen("CONOUT$", "w", stream))
            return;
        SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
    };
    if (outputMissing)
        reopen(stdout, STD_OUTPUT_HANDLE);
    if (errorsMissing)
        reopen(stderr, STD_ERROR_HANDLE);
}
