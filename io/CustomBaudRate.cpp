#include "CustomBaudRate.h"

#if defined(__linux__)
// termios2 lives in the kernel's headers, which clash with the C library's <termios.h>;
// this file includes only the kernel's.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...);

int setCustomBaudRate(int fd, unsigned rate)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &tio) == 0 ? 0 : errno;
}
#else
#include <cerrno>
#include <termios.h>

int setCustomBaudRate(int fd, unsigned rate)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return errno;
    // BSD and macOS take the rate itself as the speed value.
    if (cfsetspeed(&tio, static_cast<speed_t>(rate)) != 0 || tcsetattr(fd, TCSANOW, &tio) != 0)
        return errno;
    return 0;
}
#endif
