/*
 * Settles a scan on the rate whose bytes read best, and words the outcome. readableShare measures
 * how much of a LineObserver's bytes read as text. judgeScan ranks the rates by that and other
 * counts and diagnoses the winner at its own rate. When even the winner is unreadable, it puts an
 * unknown-baud finding in place of wrong-baud. scanHeadline sums the ScanResult up in one
 * sentence.
 */
#include "RateScan.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr double kReadable = 0.9;
// A few bytes of garbage can happen to look like text.
constexpr qint64 kFewestToJudge = 16;

} // namespace

const QList<qint32> &commonRates()
{
    static const QList<qint32> rates = {9600, 19200, 4800, 2400, 38400, 57600, 115200, 1200};
    return rates;
}

const QList<qint32> &scanRates()
{
    static const QList<qint32> rates = [] {
        QList<qint32> ascending = commonRates();
        std::sort(ascending.begin(), ascending.end());
        return ascending;
    }();
    return rates;
}

double readableShare(const LineObserver &seen)
{
    if (seen.bytes == 0)
        return 0;
    // Bytes are judged as they stand, and also with bit 7 cleared when that bit behaves as parity;
    // the better share wins. For example, 100 bytes with 40 unprintable, but 95 printable as
    // seven-bit, give 0.95.
    const double plain = 1.0 - double(seen.unprintable) / double(seen.bytes);
    const double sevenBit =
        seen.bit7LooksLikeParity() ? double(seen.printableAs7Bit) / double(seen.bytes) : 0;
    return std::max(plain, sevenBit);
}

ScanResult judgeScan(const QList<RateHeard> &heard, const LineContext &context)
{
    // Modbus replies are binary, yet a frame with a valid CRC comes only at the right rate.
    const auto readable = [](const LineObserver &s) {
        return s.bytes >= kFewestToJudge &&
               (readableShare(s) >= kReadable || s.modbusRtuFrames >= 2);
    };
    const auto score = [&](const LineObserver &s) {
        // Tuples compare element by element, so steady compatible readings decide first, and
        // readability, share, readings and bytes only break ties. Because the comparison is a
        // strict >, the earlier of two equal rates in heard is kept.
        return std::make_tuple(s.steadyCompatible, readable(s), readableShare(s), s.readings,
                               s.bytes);
    };
    const RateHeard *best = nullptr;
    // A rate that brought no bytes is never chosen, so best stays null only when nothing came at
    // any rate.
    for (const RateHeard &rate : heard)
        if (rate.seen.bytes > 0 && (!best || score(rate.seen) > score(best->seen)))
            best = &rate;
    ScanResult result;
    if (!best) {
        LineContext none = context;
        none.baud = 0;
        result.diagnosis = diagnose(LineObserver(), none);
        return result;
    }
    result.best = best->baud;
    result.seen = best->seen;
    result.readable = readable(best->seen);
    LineContext atBest = context;
    atBest.baud = best->baud;
    result.diagnosis = diagnose(best->seen, atBest);
    if (!result.readable) {
        // Every common rate was tried: naming them again helps no one.
        QList<Finding> &findings = result.diagnosis.findings;
        findings.removeIf([](const Finding &f) { return f.code == u"wrong-baud"; });
        findings.prepend(
            {QStringLiteral("unknown-baud"),
             QStringLiteral("Denenen baud hızlarının hiçbirinde gelenler okunabilir karakter "
                            "değil; en iyisi %1 baud, yüzde %2. İndikatör listede olmayan bir "
                            "baud hızında (ör. 14400) olabilir: indikatörün baud hızını 9600 "
                            "yapın.")
                 .arg(best->baud)
                 .arg(qRound(readableShare(best->seen) * 100))});
    }
    return result;
}

QString scanHeadline(const ScanResult &result)
{
    if (!result.best)
        return QStringLiteral("Hiçbir baud hızında veri gelmedi.");
    if (result.readable)
        return QStringLiteral("İndikatörün baud hızı: %1.").arg(*result.best);
    return QStringLiteral("Hiçbir baud hızında okunabilir karakter gelmedi; en iyisi %1.")
        .arg(*result.best);
}
