#pragma once

#include <QByteArray>
#include <QString>

#include <array>

struct Judgement;

// Whether a reading counts toward the verdict on the scale, and if not, why.
enum class ReadingCount {
    Counted,
    First,        // the port may have opened in the middle of a frame
    Motion,       // the indicator marks it as taken while the pan moved
    JoinedLate,   // pieces of frames because this computer read late: not the scale's doing
    JoinedEarly,  // pieces of frames before the line's delivery can be told: not counted
    JoinedByLine, // pieces of frames because the line hands bytes over in batches: counted,
                  // never as compatible
};
// first, motion, joined-late, joined-early, joined-by-line; empty for a counted reading
QString reasonCode(ReadingCount count);
bool isCounted(ReadingCount count);

// What came in on the line, counted as it comes: enough to judge the scale's steady output
// and to say why readings were not compatible, in constant memory however long it runs.
class LineObserver {
public:
    void received(const QByteArray &bytes);
    ReadingCount completed(const QString &reading, const Judgement &judged);
    void clear() { *this = LineObserver(); }
    // Bit 7 agrees with one parity of the other seven in nearly every byte.
    bool bit7LooksLikeParity() const;
    // The line itself hands bytes over in batches (a USB adapter's timer, a converter that
    // collects lines), rather than one by one with now and then a read that came late.
    bool lineBatches() const;
    // Enough chunks have come to tell how the line hands bytes over.
    bool deliveryKnown() const;

    // The bytes
    qint64 bytes = 0;
    qint64 chunks = 0;
    qint64 longChunks = 0; // chunks of four bytes or more
    qint64 nuls = 0;
    qint64 unprintable = 0;     // neither printable ASCII nor CR, LF, TAB, nor framing
    qint64 evenParity = 0;      // bytes with an even number of bits set
    qint64 highBit = 0;         // bytes with bit 7 set
    qint64 printableAs7Bit = 0; // printable (framing bytes too) once bit 7 is cleared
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
    // Replies of an indicator in Modbus mode: binary RTU frames with a valid CRC, or ASCII
    // frames ":" hex digits CR LF (looked at with bit 7 cleared: Modbus ASCII is often 7E1).
    qint64 modbusRtuFrames = 0;
    qint64 modbusAsciiFrames = 0;

    // The readings. The first is judged apart: the port may have opened in the middle of a
    // frame. Readings the scale marks as taken in motion are counted, not judged.
    qint64 readings = 0;
    QString firstReading; // its start, for showing
    bool firstCompatible = false;
    qint64 motion = 0;
    qint64 steady = 0; // counted: neither first, in motion nor joined by a late read
    qint64 steadyCompatible = 0;
    qint64 joinedLate = 0; // pieces of frames, not counted: a late read, or too early to tell
    qint64 joinedShownAsGood = 0; // pieces the window shows as "Programa Uyumludur."
    QString wrongWeightExample;   // the number such pieces made, its start
    // Why steady readings were not compatible; a reading may count under several.
    qint64 empty = 0;
    qint64 zero = 0;
    qint64 negative = 0;
    qint64 joined = 0;             // pieces of two frames in one counted reading
    qint64 crossed = 0;            // readings holding the start of the next frame
    qint64 withComma = 0;          // the number holds a comma the system does not read
    qint64 longDigitRuns = 0;      // eleven digits or more: two fields run together
    QString statusCharacters;      // before the number, or letters after it
    QString punctuationCharacters; // other characters after the number
    QString lastNumberText;        // the last steady reading's number text, its start

    qint64 units = 0; // readings whose number is followed by a unit other than kg
    QString unitSeen; // that unit: g, t, lb, oz, KG, ...

private:
    // Where a reading's first and last characters above blank stand in the stream.
    struct Span {
        qint64 first = -1;
        qint64 end = -1;
        qint64 stop = -1; // where the reading was completed
    };
    void countStrays(const QString &numberText);
    void followAlone(unsigned char c, qint64 at);
    void followModbusAscii(unsigned char c);
    void findModbusRtu(const QByteArray &chunk);
    bool asTheScaleSentIt(Span span) const;

    char m_previous = 0;
    char m_beforePrevious = 0;
    bool m_nextStartsInsideNumber = false; // the last reading stopped inside a number

    // The same stream cut as the rules cut it when every byte comes alone, as a UART hands
    // them over: the readings the scale sent, whatever this computer's reads made of them.
    Span m_reading; // the reading being received
    Span m_alone;   // the reading being received, byte by byte
    bool m_aloneHoldsKg = false;
    char m_alonePrevious = 0;
    std::array<Span, 64> m_aloneReadings{}; // the last ones completed, a ring
    qsizetype m_aloneCount = 0;

    QByteArray m_rtuPending;   // bytes from where an RTU frame may still start
    int m_asciiHexDigits = -1; // hex digits since ":", -1 outside such a frame
};
