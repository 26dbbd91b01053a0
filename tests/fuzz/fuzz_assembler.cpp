// Bytes cut into chunks at random, decoded and assembled as the window does: the readings it
// completes and what stays buffered are, together, the whole stream decoded at once. No byte
// is lost or doubled, wherever the chunks break.
#include "Chunks.h"
#include "LineBuffer.h"
#include "TextCodec.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TextDecoder decoder;
    LineBuffer buffer;
    QString assembled;
    QByteArray stream;
    const bool cut = forEachChunk(data, size, 8, stream, [&](const QByteArray &chunk) {
        const QString text = decoder.decode(chunk);
        const bool complete = buffer.isCompletedBy(chunk);
        buffer.append(text);
        if (complete) {
            assembled += buffer.text();
            buffer.clear();
        }
    });
    if (!cut)
        return 0;
    assembled += buffer.text();
    if (assembled != TextDecoder().decode(stream))
        std::abort();
    return 0;
}
