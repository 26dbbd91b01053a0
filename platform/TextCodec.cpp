/*
 * A TextDecoder keeps its state across decode() calls until reset(); encodeForFile makes a new
 * encoder on each call.
 */
#include "TextCodec.h"

TextDecoder::TextDecoder() : m_decoder(QStringConverter::System)
{
}

QString TextDecoder::decode(const QByteArray &bytes)
{
    return m_decoder.decode(bytes);
}

void TextDecoder::reset()
{
    m_decoder.resetState();
}

QByteArray encodeForFile(const QString &text)
{
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}
