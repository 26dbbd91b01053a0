/*
 * Asks the system for an error code's text in a buffer the system allocates, then frees that
 * buffer.
 */
#include "SystemError.h"

#include <windows.h>

QString systemErrorText(int errorNumber)
{
    wchar_t *text = nullptr;
    // The user's language: "Erişim engellendi" on a Turkish Windows.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errorNumber), 0, reinterpret_cast<wchar_t *>(&text), 0,
        nullptr);
    QString result;
    // An unknown code gives length 0 and an empty text.
    if (length > 0 && text)
        result = QString::fromWCharArray(text, int(length));
    LocalFree(text);
    return trimmedSystemText(result);
}
