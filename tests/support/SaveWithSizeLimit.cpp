// Saves a list of TEXT_LENGTH characters in a process of its own: under a file-size limit, so
// that a write fails part-way as on a full disk, or to be killed in the middle.
// Usage: save_with_size_limit PATH LIMIT_BYTES TEXT_LENGTH   (LIMIT_BYTES 0: no limit)
// Prints the error message, if any, and exits 0 when the save failed, 1 when it succeeded.

#include "ListFile.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const rlim_t limit = QByteArray(argv[2]).toULongLong();
    if (limit > 0) {
        const rlimit fileSize{limit, limit};
        // Past the limit the write fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return 2;
    }
    try {
        saveListFile(QString::fromLocal8Bit(argv[1]), QString(QByteArray(argv[3]).toInt(), u'x'));
    } catch (const std::exception &e) {
        std::fputs(e.what(), stdout);
        return 0;
    }
    return 1;
}
