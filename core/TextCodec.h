#pragma once

#include "CodePage.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// Bytes from the line become text in the system's character set (or the code page given). An
// incomplete multi-byte character at the end of one chunk waits for the next, so a character that a
// chunk boundary splits still arrives whole, and every byte that cannot be read becomes one
// replacement character in its place: no byte is dropped. A NUL is a character like any other, also
// where it ends a chunk.
class TextDecoder {
public:
    explicit TextDecoder(CodePage codePage = systemCodePage());
    QString decode(const QByteArray &bytes);

private:
    QString decodeUtf8(const QByteArray &bytes);
    QString decodeOtherAnsi(const QByteArray &bytes);

    CodePage m_codePage;
    QByteArray m_pending; // the start of a character that the next chunk may complete
    QStringDecoder m_decoder;
};

// Text written to files, piece by piece: the system's character set, with a byte-order mark
// where that set is UTF-8; characters the set lacks become its substitute character; a
// character cut between two pieces is written whole.
class FileEncoder {
public:
    explicit FileEncoder(CodePage codePage = systemCodePage());
    QByteArray encode(QStringView piece);

private:
    CodePage m_codePage;
    QStringEncoder m_encoder;
};
