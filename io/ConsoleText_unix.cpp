/*
 * On Unix the text goes out in the locale's encoding; no console needs attaching.
 */
#include "ConsoleText.h"

void writeToTerminal(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void useCallersConsole()
{
}
