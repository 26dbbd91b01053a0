/*
 * Routes the command line. Some commands print their text and exit, and the check runs without a
 * window. Without a display the program fails with status 1. Otherwise the application is built
 * under StartupMessages, interrupted saves are finished, and the main window runs.
 */
#include "Check.h"
#include "CommandLine.h"
#include "ConsoleText.h"
#include "DwVezoraU.h"
#include "ListFile.h"
#include "StartupMessages.h"
#include "VezoraApplication.h"

#include <cstdio>
#include <optional>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = readCommandLine(arguments);
    if (commandLine.action != CommandLine::Action::Run)
        useCallersConsole();
    if (commandLine.action == CommandLine::Action::Exit) {
        writeToTerminal(commandLine.exitCode == 0 ? stdout : stderr, commandLine.output);
        return commandLine.exitCode;
    }
    if (commandLine.action == CommandLine::Action::Check)
        return runCheck(argc, argv, commandLine.check);
    if (!displayAvailable()) {
        std::fputs("Vezora: pencereyi gösterecek bir ekran yok (DISPLAY tanımlı değil).\n", stderr);
        return 1;
    }
    std::optional<StartupMessages> startup(std::in_place);
    VezoraApplication app(argc, argv);
    // Messages are held only while the application object is built. The optional lets that end
    // here, long before app itself is destroyed.
    startup.reset();
    // A save cut short last time (killed, a power failure) leaves its list whole again first.
    finishInterruptedSaves();
    TDwVezora window;
    applyCommandLine(commandLine, window);
    window.show();
    return app.exec();
}
