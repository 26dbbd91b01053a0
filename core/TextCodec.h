#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// Bytes from the line become text in the system's character set. An incomplete multi-byte
// character at the end of one chunk waits for the next, so a character that a chunk boundary
// splits still arrives whole, and every byte that cannot be read becomes one replacement
// character in its place: no byte is dropped.
class TextDecoder {
public:
    TextDecoder();
    QString decode(const QByteArray &bytes);

private:
    QByteArray m_pending; // the start of a character that the next chunk may complete
    QStringDecoder m_decoder;
};

// Text written to files, piece by piece: the system's character set, with a byte-order mark
// where that set is UTF-8; characters the set lacks become its substitute character; a
// character cut between two pieces is written whole.
class FileEncoder {
public:
    FileEncoder();
    QByteArray encode(QStringView piece);

private:
    QStringEncoder m_encoder;
};
