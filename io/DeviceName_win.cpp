#include "DeviceName.h"

// Windows has no pseudo-terminals: every port is a line that settles after a close.
bool isPseudoTerminal(const QString &)
{
    return false;
}
