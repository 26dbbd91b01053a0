#pragma once

#include <QStringView>

#include <optional>

// A 32-bit integer as an operator types it: optional blanks, one sign, then decimal digits
// or hexadecimal ones after "$", "x" or "0x"; nothing may follow.
std::optional<qint32> tryReadInteger(QStringView text);
