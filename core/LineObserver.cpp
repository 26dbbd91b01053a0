#include "LineObserver.h"

#include "Judgement.h"
#include "ReadingCleaner.h"
#include "ShownText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bitset>

namespace {

constexpr qsizetype kKeptBytes = 64;
constexpr qsizetype kKeptStrays = 16;

// SOH, STX, ETX, EOT, ENQ, ACK and ETB start and end frames in many indicators' protocols:
// a scale that sends them sends them on purpose.
bool framingByte(unsigned char c)
{
    return (c >= 0x01 && c <= 0x06) || c == 0x17;
}

bool printable(unsigned char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n' || c == '\t' || framingByte(c);
}

// What the trim leaves: a reading's first and last characters above blank.
bool aboveBlank(unsigned char c)
{
    return c > 0x20;
}

// Units a scale may send other than the "kg" the rules remove, as they stand after cleaning.
const QStringList &otherUnits()
{
    static const QStringList units = {
        QStringLiteral("g"),  QStringLiteral("t"),   QStringLiteral("lb"), QStringLiteral("lbs"),
        QStringLiteral("oz"), QStringLiteral("KG"),  QStringLiteral("Kg"), QStringLiteral("kG"),
        QStringLiteral("LB"), QStringLiteral("ton"), QStringLiteral("OZ")};
    return units;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

void keepOnce(QString &kept, QChar c)
{
    if (kept.size() < kKeptStrays && !kept.contains(c))
        kept += c;
}

// Where `first` followed by `second` stands in the text; a two-character substring search
// walks a reading of megabytes character by character, a character search does not.
qsizetype indexOfPair(QStringView text, QChar first, QChar second)
{
    for (qsizetype at = text.indexOf(first); at >= 0 && at + 1 < text.size();
         at = text.indexOf(first, at + 1))
        if (text[at + 1] == second)
            return at;
    return -1;
}

// Indicators mark a weight taken while the pan still moves: MT-SICS "S D", the unstable
// status "US", Ohaus' "?", Rinstrum's "M" before ETX. Plain searches: a reading may be
// megabytes long.
bool takenInMotion(const QString &reading)
{
    const QStringView start = trimmedControls(reading);
    return start.startsWith(u"S D ") || start.startsWith(u"US,") || start.startsWith(u"US ") ||
           reading.contains(u'?') || indexOfPair(reading, u'M', QChar(0x03)) >= 0;
}

// What follows the first frame's end (CR LF, or ETX) inside the text, if any.
QStringView afterFirstFrameEnd(QStringView text)
{
    qsizetype end = indexOfPair(text, u'\r', u'\n');
    const qsizetype etx = text.indexOf(QChar(0x03));
    if (etx >= 0 && (end < 0 || etx < end))
        end = etx;
    return end < 0 ? QStringView() : text.mid(end);
}

// Modbus RTU's CRC-16: polynomial 0xA001 reflected, from 0xFFFF.
quint16 modbusCrc(const char *bytes, qsizetype size)
{
    quint16 crc = 0xffff;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xa001) : quint16(crc >> 1);
    }
    return crc;
}

// The length of the RTU reply that would start at `at` (address, function, count, data,
// CRC), or 0 where none can: read replies (functions 3 and 4) and exception replies.
qsizetype rtuLengthAt(const QByteArray &bytes, qsizetype at)
{
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char address = byteAt(0);
    const unsigned char function = byteAt(1);
    if (address < 1 || address > 247)
        return 0;
    if (function == 0x83 || function == 0x84)
        return 5;
    if (function != 0x03 && function != 0x04)
        return 0;
    const unsigned char count = byteAt(2);
    return count == 0 || count % 2 != 0 ? 0 : 5 + count;
}

} // namespace

QString reasonCode(ReadingCount count)
{
    switch (count) {
    case ReadingCount::Counted:
        return {};
    case ReadingCount::First:
        return QStringLiteral("first");
    case ReadingCount::Motion:
        return QStringLiteral("motion");
    case ReadingCount::JoinedLate:
        return QStringLiteral("joined-late");
    case ReadingCount::JoinedEarly:
        return QStringLiteral("joined-early");
    case ReadingCount::JoinedByLine:
        return QStringLiteral("joined-by-line");
    }
    return {};
}

bool isCounted(ReadingCount count)
{
    return count == ReadingCount::Counted || count == ReadingCount::JoinedByLine;
}

void LineObserver::received(const QByteArray &chunk)
{
    // Bytes seen before the one at hand: whether there is a previous one to pair it with.
    qint64 before = bytes;
    bytes += chunk.size();
    ++chunks;
    if (chunk.size() >= 4)
        ++longChunks;
    // What each byte value counts as, worked out once: a line of garbage is megabytes.
    struct Kind {
        bool printable;
        bool evenParity;
        bool printableAs7Bit;
    };
    static const std::array<Kind, 256> kinds = [] {
        std::array<Kind, 256> table{};
        for (int c = 0; c < 256; ++c) {
            const auto low = static_cast<unsigned char>(c & 0x7f);
            table[size_t(c)] = {printable(static_cast<unsigned char>(c)),
                                std::bitset<8>(static_cast<unsigned long>(c)).count() % 2 == 0,
                                printable(low)};
        }
        return table;
    }();
    for (const char ch : chunk) {
        const auto c = static_cast<unsigned char>(ch);
        const Kind &kind = kinds[c];
        if (c == 0)
            ++nuls;
        if (!kind.printable)
            ++unprintable;
        if (kind.evenParity)
            ++evenParity;
        if (c & 0x80)
            ++highBit;
        if (kind.printableAs7Bit)
            ++printableAs7Bit;
        if (c == 0x03)
            ++etx;
        if (ch == '\r')
            ++carriageReturns;
        if (before > 0) {
            const char p = m_previous;
            if (p == 'k' && ch == 'g')
                ++lowerKg;
            else if (p == 'K' && (ch == 'G' || ch == 'g'))
                ++upperKg;
            else if (p == 'l' && ch == 'b')
                ++pounds;
            if (p == '\r')
                ch == '\n' ? ++crLf : ++crThenOther;
        }
        if (before > 1 && m_beforePrevious == '\r' && m_previous != '\n' &&
            !framingByte(static_cast<unsigned char>(m_previous)) && c == 0x02)
            ++checkBytes;
        if (ch == '\n' && (before == 0 || m_previous != '\r'))
            ++loneLf;
        m_beforePrevious = m_previous;
        m_previous = ch;
        followAlone(c, before);
        followModbusAscii(c);
        ++before;
    }
    findModbusRtu(chunk);
    lastBytes.append(chunk.right(kKeptBytes));
    lastBytes = lastBytes.right(kKeptBytes);
}

bool LineObserver::bit7LooksLikeParity() const
{
    return std::max(evenParity, bytes - evenParity) * 20 >= bytes * 19;
}

// A UART hands bytes over one at a time and a busy computer now and then reads several at
// once; a USB adapter's timer or a converter hands over batches of many bytes nearly every
// time. What tells them apart is whether long chunks are the rule; a single late read at
// the start of a listen is no rule.
bool LineObserver::lineBatches() const
{
    return deliveryKnown() && longChunks * 2 >= chunks;
}

bool LineObserver::deliveryKnown() const
{
    constexpr qint64 kFewestChunks = 8;
    return chunks >= kFewestChunks;
}

void LineObserver::followModbusAscii(unsigned char c)
{
    c &= 0x7f;
    if (c == ':') {
        m_asciiHexDigits = 0;
    } else if (m_asciiHexDigits >= 0 && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
        ++m_asciiHexDigits;
    } else {
        // Address, function, count, data and LRC: at least eight digits, in pairs.
        if (c == '\r' && m_asciiHexDigits >= 8 && m_asciiHexDigits % 2 == 0)
            ++modbusAsciiFrames;
        m_asciiHexDigits = -1;
    }
}

void LineObserver::findModbusRtu(const QByteArray &chunk)
{
    m_rtuPending += chunk;
    qsizetype at = 0;
    while (m_rtuPending.size() - at >= 3) {
        const qsizetype length = rtuLengthAt(m_rtuPending, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (m_rtuPending.size() - at < length)
            break; // the rest may still come
        const char *frame = m_rtuPending.constData() + at;
        const quint16 crc = modbusCrc(frame, length - 2);
        if (static_cast<unsigned char>(frame[length - 2]) == (crc & 0xff) &&
            static_cast<unsigned char>(frame[length - 1]) == (crc >> 8)) {
            ++modbusRtuFrames;
            at += length;
        } else {
            ++at;
        }
    }
    m_rtuPending.remove(0, at);
}

// The line buffer's rule applied to one byte at a time: a lone CR, or any byte after "kg",
// completes the reading.
void LineObserver::followAlone(unsigned char c, qint64 at)
{
    if (aboveBlank(c)) {
        if (m_alone.first < 0)
            m_alone.first = at;
        m_alone.end = at + 1;
        if (m_reading.first < 0)
            m_reading.first = at;
        m_reading.end = at + 1;
    }
    if (c == '\r' || m_aloneHoldsKg) {
        m_alone.stop = at + 1;
        m_aloneReadings[size_t(m_aloneCount % qsizetype(m_aloneReadings.size()))] = m_alone;
        ++m_aloneCount;
        m_alone = Span();
        m_aloneHoldsKg = false;
        m_alonePrevious = 0;
        return;
    }
    m_aloneHoldsKg = m_alonePrevious == 'k' && c == 'g';
    m_alonePrevious = char(c);
}

// The reading is one the rules would have made with every byte alone: the same characters
// above blank, start and end; a blank one where they made a blank one. A reading that spans
// more readings than the ring keeps spans several frames and is not one.
bool LineObserver::asTheScaleSentIt(Span span) const
{
    const qsizetype kept = std::min<qsizetype>(m_aloneCount, qsizetype(m_aloneReadings.size()));
    for (qsizetype i = 1; i <= kept; ++i) {
        const Span &alone =
            m_aloneReadings[size_t((m_aloneCount - i) % qsizetype(m_aloneReadings.size()))];
        if (span.first < 0) {
            if (alone.stop <= span.stop)
                return alone.stop == span.stop && alone.first < 0;
            continue;
        }
        if (alone.first == span.first)
            return alone.end == span.end;
        if (alone.first >= 0 && alone.first < span.first)
            return false;
    }
    return false;
}

ReadingCount LineObserver::completed(const QString &reading, const Judgement &judged)
{
    ++readings;
    m_reading.stop = bytes;
    const bool asSent = asTheScaleSentIt(m_reading);
    m_reading = Span();
    // A reading with a frame's end inside it and a digit after that holds two weights, and
    // when it stops inside the second one's number the reading after it starts there:
    // whatever number such pieces make by chance is not a weight the scale sent, even when it
    // reads above zero. Status letters of the next frame after a line end do no harm.
    const QStringView after = afterFirstFrameEnd(trimmedControls(reading));
    const bool twoWeights = std::any_of(after.cbegin(), after.cend(), isDigit);
    const bool startedInsideNumber = m_nextStartsInsideNumber;
    m_nextStartsInsideNumber =
        twoWeights && !reading.isEmpty() &&
        (isDigit(reading.back()) || reading.back() == u'.' || reading.back() == u',');
    const bool pieces = startedInsideNumber || twoWeights;
    if (readings == 1) {
        firstReading = shownPart(reading);
        firstCompatible = judged.compatible;
        return ReadingCount::First;
    }
    if (takenInMotion(reading)) {
        ++motion;
        return ReadingCount::Motion;
    }
    // Pieces the rules made only because bytes came late, several in one read: the scale sent
    // whole frames, so they say nothing of it. A line that batches does this to every frame.
    const bool late = !asSent && !lineBatches();
    if (pieces && judged.compatible) {
        ++joinedShownAsGood;
        wrongWeightExample = shownPart(judged.trimmed);
    }
    if (late) {
        ++joinedLate;
        return deliveryKnown() ? ReadingCount::JoinedLate : ReadingCount::JoinedEarly;
    }
    ++steady;
    if (std::any_of(after.cbegin(), after.cend(), [](QChar c) { return c > QChar(0x20); }))
        ++crossed;
    if (pieces) {
        ++joined;
        lastNumberText = shownPart(judged.trimmed);
        return asSent ? ReadingCount::Counted : ReadingCount::JoinedByLine;
    }
    if (judged.compatible) {
        ++steadyCompatible;
        return ReadingCount::Counted;
    }
    // A reading holding "t" is not cleaned; what stands in its way is judged all the same.
    const QString text = judged.cleaned ? judged.trimmed : trimControls(cleanReading(reading));
    lastNumberText = shownPart(text);
    if (text.isEmpty()) {
        ++empty;
        return ReadingCount::Counted;
    }
    if (judged.value < 0)
        ++negative;
    if (text.contains(u','))
        ++withComma;
    static const QRegularExpression zeros(QStringLiteral("^-?(0+,?0*|,0+)$"));
    if (zeros.match(text).hasMatch())
        ++zero;
    countStrays(text);
    return ReadingCount::Counted;
}

// What stands around the number: the longest run of digits, with one decimal comma, is the
// weight; what comes before it is the indicator's status, what comes after it a unit the
// rules did not remove, letters of status, or punctuation.
void LineObserver::countStrays(const QString &text)
{
    qsizetype bestStart = 0;
    qsizetype bestEnd = 0;
    qsizetype longestDigits = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype digits = 0;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
        longestDigits = std::max(longestDigits, digits);
        if (i + 1 < text.size() && text[i] == u',' && isDigit(text[i + 1])) {
            ++i;
            while (i < text.size() && isDigit(text[i]))
                ++i, ++digits;
        }
        if (i - start > bestEnd - bestStart)
            bestStart = start, bestEnd = i;
    }
    if (longestDigits >= 11)
        ++longDigitRuns;
    if (bestStart > 0 && text[bestStart - 1] == u'-')
        --bestStart;
    QChar last;
    for (qsizetype i = 0; i < bestStart; ++i) {
        // A reading of megabytes of one character looks it up once, not once a character.
        if (text[i] != last && !isDigit(text[i]))
            keepOnce(statusCharacters, text[i]);
        last = text[i];
    }
    QStringView after = QStringView(text).mid(bestEnd);
    for (const QString &unit : otherUnits()) {
        if (after == unit) {
            ++units;
            unitSeen = unit;
            return;
        }
    }
    for (const QStringView unit : {u"kg", u"lb"})
        if (after.endsWith(unit, Qt::CaseInsensitive))
            after.chop(2);
    // Punctuation right after the number is a separator; from the first letter on it is the
    // status that follows it, or the next frame's.
    last = QChar();
    bool status = false;
    for (const QChar c : after) {
        // A run of one character is classed once: a reading of megabytes is one long run.
        if (c != last && !isDigit(c)) {
            status = status || c.isLetter() || c < QChar(0x20);
            keepOnce(status ? statusCharacters : punctuationCharacters, c);
        }
        last = c;
    }
}
