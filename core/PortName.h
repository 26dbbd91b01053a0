#pragma once

#include <QString>

// The port name is a format pattern with one integer argument, the port number 0: "%d"
// becomes 0, "%%" a percent sign; a specifier that cannot take an integer throws
// EVaCommError. The operator's text never reaches a printf-style function.
QString formatPortName(const QString &pattern);

// The device a port name opens: a name that begins with "/" as it stands, any other
// under /dev.
QString devicePath(const QString &portName);
