// Preloaded into Wine for the tests: a pseudo-terminal has no modem lines and refuses
// TIOCMGET, so Wine ends an overlapped WaitCommEvent on it with error 995. Answered here with
// DSR, CTS and CD on, as a scale's cable with its handshake lines tied gives them; every
// other request, and every other device, goes to the system.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

static int is_pseudo_terminal(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode))
        return 0;
    const unsigned int major_number = major(status.st_rdev);
    return major_number >= 136 && major_number <= 143;
}

int ioctl(int fd, unsigned long request, ...)
{
    static int (*system_ioctl)(int, unsigned long, void *);
    if (!system_ioctl)
        system_ioctl = (int (*)(int, unsigned long, void *))dlsym(RTLD_NEXT, "ioctl");
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    if (is_pseudo_terminal(fd)) {
        switch (request) {
        case TIOCMGET:
            *(int *)argument = TIOCM_DSR | TIOCM_CTS | TIOCM_CD;
            return 0;
        case TIOCMBIS:
        case TIOCMBIC:
        case TIOCMSET:
            return 0;
        }
    }
    return system_ioctl(fd, request, argument);
}
