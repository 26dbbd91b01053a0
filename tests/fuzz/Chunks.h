#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A fuzzer's input as a stream cut into chunks: the first bytes choose the chunk lengths
// (1 to `longest`), the rest is the stream. False when the input is too short to be both.
template <typename Chunk>
bool forEachChunk(const uint8_t *data, size_t size, int longest, QByteArray &stream, Chunk chunk)
{
    if (size < 2)
        return false;
    const size_t cuts = data[0] % 16 + 2;
    if (size <= cuts)
        return false;
    stream = QByteArray(reinterpret_cast<const char *>(data + cuts),
                        static_cast<qsizetype>(size - cuts));
    qsizetype at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        const qsizetype length = data[1 + i % (cuts - 1)] % longest + 1;
        chunk(stream.mid(at, length));
        at += length;
    }
    return true;
}
