/*
 * strerror's text, read in the local encoding, then trimmed.
 */
#include "SystemError.h"

#include <cstring>

QString systemErrorText(int errorNumber)
{
    return trimmedSystemText(QString::fromLocal8Bit(std::strerror(errorNumber)));
}
