/*
 * Turns C-style escaped text into raw bytes in one pass over its UTF-8 form: plain bytes are
 * copied, and each backslash sequence becomes one byte. Any malformed sequence rejects the whole
 * text.
 */
#include "ByteEscapes.h"

#include <cctype>

std::optional<QByteArray> bytesFromEscapes(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A backslash that ends the text has nothing to escape and is refused.
        if (++i >= in.size())
            return std::nullopt;
        switch (in[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Reads at most two hex digits, so "\x414" gives 0x41 followed by a literal '4'.
            while (digits < 2 && i + 1 < in.size() && std::isxdigit(uchar(in[i + 1]))) {
                value = value * 16 + QByteArray(1, in[++i]).toInt(nullptr, 16);
                ++digits;
            }
            if (digits == 0)
                return std::nullopt;
            out += char(value);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}
