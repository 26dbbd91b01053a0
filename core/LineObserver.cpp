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

bool printable(unsigned char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n' || c == '\t';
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

} // namespace

void LineObserver::received(const QByteArray &chunk)
{
    // Bytes seen before the one at hand: whether there is a previous one to pair it with.
    qint64 before = bytes;
    bytes += chunk.size();
    ++chunks;
    if (chunk.size() > 1)
        ++batchedChunks;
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
                                printable(low) || low == 0x02 || low == 0x03};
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
        if (before > 1 && m_beforePrevious == '\r' && m_previous != '\n' && c == 0x02)
            ++checkBytes;
        if (ch == '\n' && (before == 0 || m_previous != '\r'))
            ++loneLf;
        m_beforePrevious = m_previous;
        m_previous = ch;
        ++before;
    }
    lastBytes.append(chunk.right(kKeptBytes));
    lastBytes = lastBytes.right(kKeptBytes);
}

bool LineObserver::bit7LooksLikeParity() const
{
    return std::max(evenParity, bytes - evenParity) * 20 >= bytes * 19;
}

void LineObserver::completed(const QString &reading, const Judgement &judged)
{
    ++readings;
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
        return;
    }
    if (takenInMotion(reading)) {
        ++motion;
        return;
    }
    ++steady;
    if (std::any_of(after.cbegin(), after.cend(), [](QChar c) { return c > QChar(0x20); }))
        ++crossed;
    if (pieces) {
        ++joined;
        lastNumberText = shownPart(judged.trimmed);
        return;
    }
    if (judged.compatible) {
        ++steadyCompatible;
        return;
    }
    // A reading holding "t" is not cleaned; what stands in its way is judged all the same.
    const QString text = judged.cleaned ? judged.trimmed : trimControls(cleanReading(reading));
    lastNumberText = shownPart(text);
    if (text.isEmpty()) {
        ++empty;
        return;
    }
    if (judged.value < 0)
        ++negative;
    if (text.contains(u','))
        ++withComma;
    static const QRegularExpression zeros(QStringLiteral("^-?(0+,?0*|,0+)$"));
    if (zeros.match(text).hasMatch())
        ++zero;
    countStrays(text);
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
