#pragma once

#include "Check.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TDwVezora;

// What the command line asks for. Without options the window starts exactly as always.
struct CommandLine {
    enum class Action { Run, Check, Exit };

    Action action = Action::Run;
    int exitCode = 0;
    QString output; // printed before exiting: to standard output when exitCode is 0
    std::optional<QString> port;
    std::optional<QString> baud;
    bool bench = false; // the bench opens beside the window
    CheckOptions check; // --check PORT and its options
};

// Reads the arguments after the program name. The toolkit's own single-dash options
// (-platform xcb, -style ...) are let through for it.
CommandLine readCommandLine(const QStringList &arguments);

// Fills the port and rate boxes as the command line asks.
void applyCommandLine(const CommandLine &commandLine, TDwVezora &window);

// False where the window cannot be shown: no X or Wayland display named and no other
// platform chosen. The toolkit would abort there instead of saying why.
bool displayAvailable();
