#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bytes written as on a command line, C style: "SI\r\n", "\x05". Understood: \r \n \t \\ and
// \x with one or two hex digits; any other escape, or a \x without a digit, is refused.
// Other characters go as UTF-8.
std::optional<QByteArray> bytesFromEscapes(const QString &text);
