// The integer reader against a second reading: blanks, a sign, then decimal digits within 32
// bits, or "$", "x" or "0x" and at most 32 bits of hexadecimal taken as a bit pattern.
#include "IntegerText.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

std::optional<qint32> secondReading(const QString &text)
{
    static const QRegularExpression syntax(
        QStringLiteral("^ *([+-]?)(?:([0-9]+)|(?:\\$|[xX]|0[xX])([0-9a-fA-F]+))\\z"));
    const QRegularExpressionMatch m = syntax.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool negative = m.captured(1) == u"-";
    QString digits = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (!m.captured(2).isEmpty()) {
        if (digits.size() > 10)
            return std::nullopt;
        const qint64 value = (negative ? -1 : 1) * digits.toLongLong();
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return qint32(value);
    }
    if (digits.size() > 8)
        return std::nullopt;
    quint32 pattern = quint32(digits.toULongLong(nullptr, 16));
    if (negative)
        pattern = 0u - pattern;
    return qint32(pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (tryReadInteger(text) != secondReading(text))
        std::abort();
    return 0;
}
