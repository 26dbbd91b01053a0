/*
 * Parses an integer typed by the operator, in decimal or hexadecimal. Any malformed or
 * out-of-range text yields nullopt rather than an exception.
 */
#include "IntegerText.h"

#include <cstdint>

namespace {

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::optional<qint32> tryReadInteger(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only leading blanks are skipped; a trailing blank is a non-digit, so the parse fails.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    qsizetype hexStart = -1;
    // Both a bare prefix ("$1F", "x1F") and "0x1F" are accepted. A lone "0" is read as decimal,
    // because the prefix test needs an x after it.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X'))
        hexStart = i + 1;
    else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        hexStart = i + 2;

    if (hexStart >= 0) {
        // A prefix with no digits after it, such as "0x", is rejected.
        if (hexStart == n)
            return std::nullopt;
        std::uint64_t bits = 0;
        for (qsizetype k = hexStart; k < n; ++k) {
            const int v = hexValue(text[k]);
            if (v < 0)
                return std::nullopt;
            bits = bits * 16 + static_cast<std::uint64_t>(v);
            // Checking after every digit keeps bits well inside 64 bits and rejects anything wider
            // than 32 bits; leading zeros still pass.
            if (bits > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // A hexadecimal text is a 32-bit pattern: $FFFFFFFF is -1.
        std::uint32_t pattern = static_cast<std::uint32_t>(bits);
        if (negative)
            pattern = 0u - pattern;
        return static_cast<qint32>(pattern);
    }

    // Empty text, or a sign with nothing after it, fails.
    if (i == n)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // 2147483648 is let through so that "-2147483648" parses; the positive case is rejected
        // below.
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<qint32>(value);
}
