#pragma once

#include <QString>

#include <cstdio>

// Text for standard output or standard error, written as the system's terminal shows it: the
// locale's characters on Linux; on Windows UTF-16 to a console (whatever its code page: a
// Turkish console's is 857, not the 1254 of the rest of the system), the ANSI code page to a
// pipe or a file. Flushed.
void writeToTerminal(FILE *stream, const QString &text);

// The window program on Windows has no console of its own: asked for text from one (--help, a
// check), it writes to the console it was started from, where output was not redirected.
void useCallersConsole();
