#pragma once

#include <QString>

// The device, links followed, is a pseudo-terminal (a virtual serial port): it has no line
// that needs time to settle between a close and the next open.
bool isPseudoTerminal(const QString &device);
