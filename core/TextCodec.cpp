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
TextDecoder::TextDecoder(CodePage codePage)
    : m_codePage(codePage),
      m_decoder(codePage == CodePage::OtherAnsi ? QStringConverter::System : QStringConverter::Utf8,
                codePage == CodePage::OtherAnsi ? QStringConverter::Flag::Default
                                                : QStringConverter::Flag::Stateless)
{
}

QString TextDecoder::decode(const QByteArray &bytes)
{
    switch (m_codePage) {
    case CodePage::Utf8:
        return decodeUtf8(bytes);
    case CodePage::Windows1254: {
        QString text(bytes.size(), Qt::Uninitialized);
        QChar *out = text.data();
        for (const char byte : bytes)
            *out++ = fromWindows1254(static_cast<unsigned char>(byte));
        return text;
    }
    case CodePage::OtherAnsi:
        break;
    }
    return decodeOtherAnsi(bytes);
}

QString TextDecoder::decodeUtf8(const QByteArray &bytes)
{
    QByteArray all = m_pending.isEmpty() ? bytes : m_pending + bytes;
    const qsizetype tail = unfinishedTail(all);
    m_pending = all.right(tail);
    all.chop(tail);
    return m_decoder.decode(all);
}

// Qt 6.4's Windows code-page decoder drops a NUL that ends a chunk; a NUL is never part of
// a multi-byte character there, so the NULs are put in here and only what lies between
// them goes through the system's converter.
QString TextDecoder::decodeOtherAnsi(const QByteArray &bytes)
{
    QString text;
    qsizetype from = 0;
    for (qsizetype nul = bytes.indexOf('\0'); nul >= 0; nul = bytes.indexOf('\0', from)) {
        text += m_decoder.decode(QByteArrayView(bytes).sliced(from, nul - from));
        text += QChar(0);
        from = nul + 1;
    }
    return text + m_decoder.decode(QByteArrayView(bytes).sliced(from));
}

FileEncoder::FileEncoder(CodePage codePage)
    : m_codePage(codePage),
      m_encoder(codePage == CodePage::OtherAnsi ? QStringConverter::System : QStringConverter::Utf8,
                codePage == CodePage::Utf8 ? QStringConverter::Flag::WriteBom
                                           : QStringConverter::Flag::Default)
{
}

QByteArray FileEncoder::encode(QStringView piece)
{
    if (m_codePage == CodePage::Windows1254)
        return toWindows1254(piece);
    return m_encoder.encode(piece);
}
