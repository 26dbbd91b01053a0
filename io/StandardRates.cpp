/*
 * Maps a numeric line speed to its termios constant and back with a linear search of one table;
 * rates it lacks, such as 250000, get no constant, and constants it lacks give 0.
 */
#include "StandardRates.h"

namespace {

struct StandardRate {
    qint32 rate;
    speed_t speed;
};

constexpr StandardRate kStandardRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

} // namespace

std::optional<speed_t> speedOf(qint32 rate)
{
    for (const StandardRate &r : kStandardRates)
        if (r.rate == rate)
            return r.speed;
    return std::nullopt;
}

qint32 rateOf(speed_t speed)
{
    for (const StandardRate &r : kStandardRates)
        if (r.speed == speed)
            return r.rate;
    return 0;
}
