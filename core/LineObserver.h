#pragma once

#include <QByteArray>
#include <QString>

struct Judgement;

// What came in on the line, counted as it comes: enough to judge the scale's steady output
// and to say why readings were not compatible, in constant memory however long it runs.
class LineObserver {
public:
    void received(const QByteArray &bytes);
    void completed(const QString &reading, const Judgement &judged);
    void clear() { *this = LineObserver(); }
    // Bit 7 agrees with one parity of the other seven in nearly every byte.
    bool bit7LooksLikeParity() const;

    // The bytes
    qint64 bytes = 0;
    qint64 chunks = 0;
    qint64 batchedChunks = 0; // chunks of more than one byte
    qint64 nuls = 0;
    qint64 unprintable = 0;     // neither printable ASCII nor CR, LF, TAB
    qint64 evenParity = 0;      // bytes with an even number of bits set
    qint64 highBit = 0;         // bytes with bit 7 set
    qint64 printableAs7Bit = 0; // printable, CR, LF, TAB, STX or ETX once bit 7 is cleared
    qint64 lowerKg = 0;         // "kg"
    qint64 upperKg = 0;         // "KG" and "Kg"
    qint64 pounds = 0;          // "lb"
    qint64 carriageReturns = 0;
    qint64 crLf = 0;
    qint64 loneLf = 0;      // LF without a CR before it
    qint64 crThenOther = 0; // CR followed by something other than LF
    qint64 checkBytes = 0;  // CR, one byte, STX: a check byte between frames
    qint64 etx = 0;
    QByteArray lastBytes; // the last bytes received, for showing the line's shape

    // The readings. The first is judged apart: the port may have opened in the middle of a
    // frame. Readings the scale marks as taken in motion are counted, not judged.
    qint64 readings = 0;
    QString firstReading; // its start, for showing
    bool firstCompatible = false;
    qint64 motion = 0;
    qint64 steady = 0;
    qint64 steadyCompatible = 0;
    // Why steady readings were not compatible; a reading may count under several.
    qint64 empty = 0;
    qint64 zero = 0;
    qint64 negative = 0;
    qint64 joined = 0;             // pieces of two frames in one reading
    qint64 crossed = 0;            // readings holding the start of the next frame
    qint64 withComma = 0;          // the number holds a comma the system does not read
    qint64 longDigitRuns = 0;      // eleven digits or more: two fields run together
    QString statusCharacters;      // before the number, or letters after it
    QString punctuationCharacters; // other characters after the number
    QString lastNumberText;        // the last steady reading's number text, its start

private:
    void countStrays(const QString &numberText);

    char m_previous = 0;
    char m_beforePrevious = 0;
    bool m_nextStartsInsideNumber = false; // the last reading stopped inside a number
};
