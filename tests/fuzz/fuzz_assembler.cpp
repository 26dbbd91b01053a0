// Bytes cut into chunks at random, decoded and assembled as the window does: the readings it
// completes and what stays buffered are, together, the whole stream decoded at once. No byte
// is lost or doubled, wherever the chunks break.
#include "LineBuffer.h"
#include "TextCodec.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes choose the chunk lengths; the rest is the stream.
    if (size < 2)
        return 0;
    const size_t cuts = data[0] % 16 + 2;
    if (size <= cuts)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data + cuts),
                            static_cast<qsizetype>(size - cuts));
    TextDecoder decoder;
    LineBuffer buffer;
    QString assembled;
    qsizetype at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        const qsizetype length = data[1 + i % (cuts - 1)] % 8 + 1;
        const QByteArray chunk = stream.mid(at, length);
        at += chunk.size();
        const QString text = decoder.decode(chunk);
        const bool complete = buffer.isCompletedBy(chunk);
        buffer.append(text);
        if (complete) {
            assembled += buffer.text();
            buffer.clear();
        }
    }
    assembled += buffer.text();
    if (assembled != TextDecoder().decode(stream))
        std::abort();
    return 0;
}
