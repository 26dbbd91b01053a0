/*
 * Expands a port-name pattern as a printf format with a single integer argument, 0, would, and
 * turns the result into a device path. formatPortName copies plain characters; for each % it reads
 * an optional "n:" index, a "-" flag, a width, a precision and a d, u or x conversion. A pattern
 * needing a second argument or another conversion throws EVaCommError.
 */
#include "PortName.h"

#include "EVaCommError.h"

#include <climits>

namespace {

constexpr int kArgumentCount = 1;
constexpr int kArgumentValue = 0;
// No path is longer than the system's limit, so no field needs to be: a width of a billion
// would build a gigabyte before the open could fail with ENAMETOOLONG.
constexpr int kLongestField = PATH_MAX + 1;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

[[noreturn]] void invalid(const QString &pattern)
{
    throw EVaCommError(QStringLiteral("Format '") + pattern +
                       QStringLiteral("' invalid or incompatible with argument"));
}

} // namespace

QString formatPortName(const QString &pattern)
{
    QString out;
    int nextArgument = 0;
    const qsizetype n = pattern.size();
    auto takeArgument = [&]() {
        // There is one argument, so a second conversion, or a "*" after the first, throws here.
        if (nextArgument >= kArgumentCount)
            invalid(pattern);
        ++nextArgument;
        return kArgumentValue;
    };
    // A width or precision: digits, or "*" for the next argument.
    auto readCount = [&](qsizetype &i) {
        if (i < n && pattern[i] == u'*') {
            ++i;
            return takeArgument();
        }
        int value = 0;
        for (; i < n && isDigit(pattern[i]); ++i)
            value = qMin(value * 10 + (pattern[i].unicode() - u'0'), kLongestField);
        return value;
    };

    for (qsizetype i = 0; i < n; ++i) {
        if (pattern[i] != u'%') {
            out += pattern[i];
            continue;
        }
        if (++i >= n)
            invalid(pattern);
        if (pattern[i] == u'%') {
            out += u'%';
            continue;
        }
        qsizetype k = i;
        while (k < n && isDigit(pattern[k]))
            ++k;
        // A digit run followed by ':' sets the argument index, counted from 0: "%0:d" takes the
        // argument again, while "%1:d" throws in takeArgument.
        if (k > i && k < n && pattern[k] == u':') {
            nextArgument = pattern.mid(i, k - i).toInt();
            i = k + 1;
        }
        const bool leftAligned = i < n && pattern[i] == u'-';
        if (leftAligned)
            ++i;
        const int width = readCount(i);
        int precision = 0;
        if (i < n && pattern[i] == u'.') {
            ++i;
            precision = readCount(i);
        }
        if (i >= n)
            invalid(pattern);
        const QChar type = pattern[i].toLower();
        if (type != u'd' && type != u'u' && type != u'x')
            invalid(pattern);
        // The argument is always 0. Precision pads it with zeros first, then width pads it with
        // spaces, so "%5.3d" gives "  000".
        QString field = QString::number(takeArgument()).rightJustified(precision, u'0');
        field = leftAligned ? field.leftJustified(width) : field.rightJustified(width);
        out += field;
    }
    return out;
}

QString devicePath(const QString &portName, DeviceNamespace devices)
{
    const QString name = formatPortName(portName);
    if (devices == DeviceNamespace::Windows)
        return QStringLiteral("\\\\.\\") + name;
    // A name with a leading '/' stays a full path; any other, such as "ttyUSB0", becomes
    // "/dev/ttyUSB0".
    return name.startsWith(u'/') ? name : QStringLiteral("/dev/") + name;
}
