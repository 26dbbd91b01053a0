#pragma once

#include <QString>

// The port name is a format pattern with one integer argument, the port number 0: "%d"
// becomes 0, "%%" a percent sign; a specifier that cannot take an integer throws
// EVaCommError. The operator's text never reaches a printf-style function.
QString formatPortName(const QString &pattern);

// Where a port name's device is: on Linux a name that begins with "/" as it stands, any
// other under /dev; on Windows every name in the device namespace "\\.\" (COM3 opens
// \\.\COM3, and COM10 and up work the same way).
enum class DeviceNamespace { Linux, Windows };
#ifdef Q_OS_WIN
constexpr DeviceNamespace kSystemDevices = DeviceNamespace::Windows;
#else
constexpr DeviceNamespace kSystemDevices = DeviceNamespace::Linux;
#endif

QString devicePath(const QString &portName, DeviceNamespace devices = kSystemDevices);
