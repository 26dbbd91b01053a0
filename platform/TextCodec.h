#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// Bytes from the line become text in the system's character set. The decoder keeps an
// incomplete multi-byte character from one chunk for the next, so a character that a
// chunk boundary splits still arrives whole.
class TextDecoder {
public:
    TextDecoder();
    QString decode(const QByteArray &bytes);
    void reset();

private:
    QStringDecoder m_decoder;
};

// Text written to files: the system's character set, with a byte-order mark where that
// set is UTF-8; characters the set lacks become its substitute character.
QByteArray encodeForFile(const QString &text);
