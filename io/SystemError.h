#pragma once

#include "EVaCommError.h"

#include <QString>

// The system's own description of one of its error codes, in the user's language, as
// messages carry it: errno's on Linux, GetLastError's on Windows.
QString systemErrorText(int errorNumber);

// "<what> (<number>), <the system's text>".
inline EVaCommError systemError(const QString &what, int errorNumber)
{
    return systemError(what, errorNumber, systemErrorText(errorNumber));
}

// An open that failed: "Specified device not found (PATH)." where there is no such device,
// else "Can't open specified device PATH (Error N, <the system's text>)".
EVaCommError cannotOpenDevice(const QString &path, int errorNumber, bool noSuchDevice);
