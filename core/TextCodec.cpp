#include "TextCodec.h"

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes a UTF-8 character that starts with `byte` needs; 0 for a byte that starts none.
int sequenceLength(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// The length of an unfinished character at the end of `bytes`, 0 when there is none.
qsizetype unfinishedTail(const QByteArray &bytes)
{
    qsizetype start = bytes.size();
    while (start > 0 && bytes.size() - start < 3 && isContinuation(bytes.at(start - 1)))
        --start;
    if (start == 0)
        return 0;
    const qsizetype have = bytes.size() - start + 1;
    return sequenceLength(bytes.at(start - 1)) > have ? have : 0;
}

} // namespace

// Qt's own stateful UTF-8 decoder swallows the byte that breaks a pending sequence ("\xC3"
// then "\r" comes out as one replacement character, the carriage return lost), so the
// unfinished tail is kept here and each chunk is decoded whole.
TextDecoder::TextDecoder()
#ifdef Q_OS_WIN
    : m_decoder(QStringConverter::System)
#else
    : m_decoder(QStringConverter::System, QStringConverter::Flag::Stateless)
#endif
{
}

QString TextDecoder::decode(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    // A Windows code page is not UTF-8; the system's converter keeps its own state.
    return m_decoder.decode(bytes);
#else
    QByteArray all = m_pending.isEmpty() ? bytes : m_pending + bytes;
    const qsizetype tail = unfinishedTail(all);
    m_pending = all.right(tail);
    all.chop(tail);
    return m_decoder.decode(all);
#endif
}

FileEncoder::FileEncoder() : m_encoder(QStringConverter::System, QStringConverter::Flag::WriteBom)
{
}

QByteArray FileEncoder::encode(QStringView piece)
{
    return m_encoder.encode(piece);
}
