// The port-name formatter on any pattern: it refuses with its one message or gives a name no
// field of which is longer than a path may be, and never reads past the pattern.
#include "EVaCommError.h"
#include "PortName.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString pattern =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const QString name = formatPortName(pattern);
        if (name.size() > (pattern.size() + 1) * (PATH_MAX + 1))
            std::abort();
    } catch (const EVaCommError &e) {
        const QString expected = QStringLiteral("Format '") + pattern +
                                 QStringLiteral("' invalid or incompatible with argument");
        // A NUL shows as its picture: the message travels as a C string.
        if (QString::fromUtf8(e.what()) != QString(expected).replace(QChar(0), QChar(0x2400)))
            std::abort();
    }
    return 0;
}
