#pragma once

#include <QtGlobal>

#include <optional>
#include <termios.h>

// The line speeds the terminal interface names with a constant; any other rate is set as a
// custom one.
std::optional<speed_t> speedOf(qint32 rate);
// The rate a constant stands for; 0 for one that is not in the table (a custom rate).
qint32 rateOf(speed_t speed);
