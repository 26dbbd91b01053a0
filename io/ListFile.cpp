/*
 * Encodes the list a block at a time for each system's save, and throws the two errors those saves
 * share.
 */
#include "ListFile.h"

#include "ListFileBlocks.h"
#include "SystemError.h"
#include "TextCodec.h"

#include <stdexcept>

namespace {

constexpr qsizetype kBlock = 256 * 1024;

} // namespace

void saveListFile(const QString &path, const QString &text)
{
    saveListFile(path, [&text](const std::function<void(QStringView)> &sink) { sink(text); });
}

bool encodeInBlocks(const TextPieces &pieces, const std::function<bool(const QByteArray &)> &write)
{
    FileEncoder encoder;
    QByteArray block;
    bool ok = true;
    bool any = false;
    pieces([&](QStringView piece) {
        // A line of megabytes is encoded in slices, so no block is much larger than kBlock.
        for (qsizetype at = 0; ok && at < piece.size(); at += kBlock / 4) {
            // Slices are kBlock / 4 characters: a 200,000-character piece becomes three slices of
            // 65,536 and one of 3,392.
            block += encoder.encode(piece.mid(at, kBlock / 4));
            any = true;
            // Sent once it reaches kBlock bytes; a failed write clears ok and stops the slicing.
            if (block.size() >= kBlock) {
                ok = write(block);
                block.clear();
            }
        }
    });
    // An empty list still calls the encoder once, so anything it emits for no text is written.
    if (!any)
        block += encoder.encode(QStringView());
    // The last short block goes only if every earlier write succeeded.
    return ok && (block.isEmpty() || write(block));
}

void cannotCreate(const QString &path, int error)
{
    const QString message =
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(error));
    throw std::runtime_error(message.toStdString());
}

void writeFailed()
{
    throw std::runtime_error("Stream write error");
}
